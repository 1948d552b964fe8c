// A hash table from byte strings to values for lookups once per stored row, where a node-based
// map spends its time dividing by prime bucket counts and chasing nodes: open addressing over
// a power-of-two slot array that keeps each key's hash, so a probe compares bytes only on an
// equal hash. Values stay where they are as the table grows (they may be pointed to).

#ifndef QUILLDESK_WINDOW_SIDEBAR_BYTES_TABLE_H_
#define QUILLDESK_WINDOW_SIDEBAR_BYTES_TABLE_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

template <typename T>
class BytesTable {
 public:
  // The key's value, default-made when the key is new.
  T& operator[](std::string_view key) {
    if (slots_.empty()) slots_.assign(16, 0);
    const uint64_t hash = std::hash<std::string_view>()(key);
    uint32_t& slot = slots_[probe(key, hash)];
    if (slot) return entries_[slot - 1].value;
    entries_.push_back({hash, std::string(key), T()});
    slot = static_cast<uint32_t>(entries_.size());
    if (entries_.size() * 2 > slots_.size()) grow();
    return entries_.back().value;
  }

  // The key's value, or null.
  const T* find(std::string_view key) const {
    if (slots_.empty()) return nullptr;
    const uint32_t slot = slots_[probe(key, std::hash<std::string_view>()(key))];
    return slot ? &entries_[slot - 1].value : nullptr;
  }

 private:
  struct Entry {
    uint64_t hash;
    std::string key;
    T value;
  };

  // The slot holding the key, or the empty one where it goes (at most half are taken).
  size_t probe(std::string_view key, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const uint32_t slot = slots_[i];
      if (!slot) return i;
      const Entry& entry = entries_[slot - 1];
      if (entry.hash == hash && entry.key == key) return i;
    }
  }

  void grow() {
    std::vector<uint32_t> slots(slots_.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (size_t index = 0; index < entries_.size(); ++index) {
      size_t i = entries_[index].hash & mask;
      while (slots[i]) i = (i + 1) & mask;
      slots[i] = static_cast<uint32_t>(index + 1);
    }
    slots_ = std::move(slots);
  }

  std::deque<Entry> entries_;  // in order of insertion; a deque keeps values in place
  std::vector<uint32_t> slots_;  // entry index + 1; 0 is empty
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_BYTES_TABLE_H_
