// Slices of lists with ends that may count from the back, as scripts and templates give them.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_PLATFORM_KIT_SLICES_H_
#define QUILLDESK_PLATFORM_KIT_SLICES_H_

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace qd {

// The elements from index `from` up to, not including, index `to`; a negative `to` counts
// from the end (-1 leaves out the last element). Both ends are clamped to the list, so an
// out-of-range slice is empty or shorter, never an error.
template <typename List>
List sliceFrom(const List& list, std::ptrdiff_t from, std::ptrdiff_t to) {
  const auto size = static_cast<std::ptrdiff_t>(std::size(list));
  if (to < 0) to += size;
  from = std::clamp<std::ptrdiff_t>(from, 0, size);
  to = std::clamp<std::ptrdiff_t>(to, 0, size);
  if (to <= from) return List();
  return List(std::next(std::begin(list), from), std::next(std::begin(list), to));
}

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_SLICES_H_
