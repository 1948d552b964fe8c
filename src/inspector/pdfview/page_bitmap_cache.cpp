/*
 * Keeps rendered images in a list ordered by last use, with a byte total that inserting, trimming
 * and clearing hold equal to the sum of the listed images. A hit in covering moves its entry to
 * the front, while standIn leaves the order alone. The returned pointers reach into the list, so
 * they are good only until their entry is erased.
 */
#include "inspector/pdfview/page_bitmap_cache.h"

#include <algorithm>

namespace qd {

void PageBitmapCache::insert(const PageBitmapKey& key, const QImage& image) {
  auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.key == key; });
  if (same != entries_.end()) {
    bytes_ -= same->image.sizeInBytes();
    entries_.erase(same);
  }
  entries_.push_front({key, image});
  bytes_ += image.sizeInBytes();
  trim();
  peak_ = std::max(peak_, bytes_);
}

const QImage* PageBitmapCache::covering(int page, int pixelWidth, const QRect& needed, PageBitmapKey* key) {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.key.page == page && entry.key.pixelWidth == pixelWidth && entry.key.part.contains(needed);
  });
  if (found == entries_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, found);
  if (key) *key = found->key;
  return &found->image;
}

const QImage* PageBitmapCache::standIn(int page, PageBitmapKey* key) const {
  const Entry* best = nullptr;
  for (const Entry& entry : entries_) {
    if (entry.key.page == page && (!best || entry.key.pixelWidth > best->key.pixelWidth)) best = &entry;
  }
  if (!best) return nullptr;
  if (key) *key = best->key;
  return &best->image;
}

void PageBitmapCache::clear() {
  entries_.clear();
  bytes_ = 0;
}

void PageBitmapCache::trim() {
  // The size test spares the newest entry: with a cap of 100, a new 150 beside an old 40 leaves
  // the 150.
  while (bytes_ > capacity_ && entries_.size() > 1) {
    bytes_ -= entries_.back().image.sizeInBytes();
    entries_.pop_back();
  }
}

}  // namespace qd
