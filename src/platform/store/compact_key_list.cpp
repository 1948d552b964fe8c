/*
 * Reads a stored key list in one pass, cutting each accepted piece off the front and refusing at
 * the first departure from the expected form. The members point into stored, which must outlive
 * them.
 */
#include "platform/store/compact_key_list.h"

namespace qd {

bool compactKeyListMembers(std::string_view stored, std::vector<std::string_view>& members) {
  members.clear();
  if (stored.empty()) return true;
  if (stored.size() < 2 || stored.front() != '{' || stored.back() != '}') return false;
  std::string_view rest = stored.substr(1, stored.size() - 2);
  std::string_view previous;
  bool first = true;
  while (!rest.empty()) {
    if (!first) {
      if (rest.front() != ',') return false;
      rest.remove_prefix(1);
    }
    // A key must follow a comma, so {"a":true,} is refused here.
    if (rest.empty() || rest.front() != '"') return false;
    size_t end = 1;
    while (end < rest.size() && rest[end] != '"') {
      const unsigned char c = static_cast<unsigned char>(rest[end]);
      if (c < 0x20 || c > 0x7e || c == '\\') return false;
      ++end;
    }
    if (end >= rest.size()) return false;
    const std::string_view key = rest.substr(1, end - 1);
    // Strictly rising keys rule out duplicates. After a refusal, members may still hold the keys
    // accepted before it.
    if (!first && !(previous < key)) return false;
    rest.remove_prefix(end + 1);
    if (rest.empty() || rest.front() != ':') return false;
    rest.remove_prefix(1);
    if (rest.starts_with("true")) {
      members.push_back(key);
      rest.remove_prefix(4);
    } else if (rest.starts_with("false")) {
      rest.remove_prefix(5);
    } else {
      return false;
    }
    previous = key;
    first = false;
  }
  return true;
}

}  // namespace qd
