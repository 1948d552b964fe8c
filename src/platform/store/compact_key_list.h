// Key lists as the store writes them, read without a JSON parser: for passes that meet one
// stored key list per row.

#ifndef QUILLDESK_PLATFORM_STORE_COMPACT_KEY_LIST_H_
#define QUILLDESK_PLATFORM_STORE_COMPACT_KEY_LIST_H_

#include <string_view>
#include <vector>

namespace qd {

// The keys whose values are true of a compact JSON object of Booleans whose keys are
// printable ASCII without escapes, each greater than the one before (as the store writes key
// lists), as views into the text; an empty text has none. False for any other text: read
// that with jsonKeyListValue, which gives the same members for the texts accepted here.
bool compactKeyListMembers(std::string_view stored, std::vector<std::string_view>& members);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_COMPACT_KEY_LIST_H_
