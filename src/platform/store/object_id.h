// The identity of a record in a store: its entity and its row. Ids are permanent from the
// moment a record is inserted into any context, so a child context can hand an id to its
// parent or to another child before anything is saved.

#ifndef QUILLDESK_PLATFORM_STORE_OBJECT_ID_H_
#define QUILLDESK_PLATFORM_STORE_OBJECT_ID_H_

#include <QHashFunctions>

#include <cstdint>
#include <functional>

namespace qd {

struct ObjectId {
  int entity = -1;  // index of the entity in its model
  int64_t row = 0;  // 0: no id

  bool isValid() const { return row > 0; }
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

}  // namespace qd

template <>
struct std::hash<qd::ObjectId> {
  size_t operator()(const qd::ObjectId& id) const noexcept {
    return std::hash<int64_t>()(id.row) ^ (static_cast<size_t>(id.entity) << 56);
  }
};

#endif  // QUILLDESK_PLATFORM_STORE_OBJECT_ID_H_
