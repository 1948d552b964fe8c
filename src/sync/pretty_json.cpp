/*
 * Writes a value as indented JSON by appending to one buffer while walking the tree. Objects and
 * arrays call back into appendPretty one level deeper for what they hold, and scalars go to the
 * compact writer.
 */
#include "sync/pretty_json.h"

#include "foundation/json.h"

#include <algorithm>
#include <vector>

namespace qd {

namespace {

void appendIndent(QByteArray& out, int depth) { out.append(QByteArray(2 * depth, ' ')); }

void appendPretty(QByteArray& out, const Value& value, int depth);

void appendObject(QByteArray& out, const ValueObject& object, int depth) {
  // Sorted by the keys' UTF-8 bytes, which is code point order (QString's own order is by
  // UTF-16 unit and differs above U+FFFF).
  struct Member {
    QByteArray sortKey;
    // Key and value point into the object being written, which stays unchanged until the function
    // returns.
    const QString* key;
    const Value* value;
  };
  std::vector<Member> members;
  for (const auto& [key, member] : object) {
    // Filtering before the count is taken lets an object with only missing members print as "{}"
    // and keeps the last written member free of a comma.
    if (!member.isMissing()) members.push_back({key.toUtf8(), &key, &member});
  }
  if (members.empty()) {
    out += "{}";
    return;
  }
  // For example, U+FB01 (bytes from EF) sorts before U+1F600 (bytes from F0), though its UTF-16
  // unit is larger than the surrogate D83D.
  std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.sortKey < b.sortKey; });
  out += "{\n";
  for (size_t i = 0; i < members.size(); ++i) {
    appendIndent(out, depth + 1);
    out += quotedJSONString(*members[i].key).toUtf8();
    out += " : ";
    appendPretty(out, *members[i].value, depth + 1);
    out += i + 1 < members.size() ? ",\n" : "\n";
  }
  appendIndent(out, depth);
  out += '}';
}

void appendArray(QByteArray& out, const ValueArray& array, int depth) {
  if (array.empty()) {
    out += "[]";
    return;
  }
  out += "[\n";
  for (size_t i = 0; i < array.size(); ++i) {
    appendIndent(out, depth + 1);
    appendPretty(out, array[i], depth + 1);
    out += i + 1 < array.size() ? ",\n" : "\n";
  }
  appendIndent(out, depth);
  out += ']';
}

void appendPretty(QByteArray& out, const Value& value, int depth) {
  if (value.isObject()) {
    appendObject(out, value.toObject(), depth);
  } else if (value.isArray()) {
    appendArray(out, value.toArray(), depth);
  } else {
    out += stableJSONBytes(value);
  }
}

}  // namespace

QByteArray prettyJSONBytes(const Value& value) {
  QByteArray out;
  appendPretty(out, value, 0);
  return out;
}

}  // namespace qd
