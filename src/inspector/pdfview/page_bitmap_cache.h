// PageBitmapCache: the viewer's rendered pages, least recently used first out, capped in
// bytes. An entry is a page rendered at one pixel width, whole or a part of it (at high
// zoom only the visible part is rendered). Main thread only.

#ifndef QUILLDESK_INSPECTOR_PDFVIEW_PAGE_BITMAP_CACHE_H_
#define QUILLDESK_INSPECTOR_PDFVIEW_PAGE_BITMAP_CACHE_H_

#include <QImage>
#include <QRect>

#include <cstdint>
#include <list>

namespace qd {

struct PageBitmapKey {
  int page = -1;
  int pixelWidth = 0;  // of the whole page at the rendered scale
  QRect part;          // in the whole page's pixels
  friend bool operator==(const PageBitmapKey&, const PageBitmapKey&) = default;
};

class PageBitmapCache {
 public:
  explicit PageBitmapCache(int64_t capacityBytes) : capacity_(capacityBytes) {}

  // Replaces an entry of the same key; drops the least recently used entries past the cap
  // (never the new one).
  void insert(const PageBitmapKey& key, const QImage& image);
  // The entry of the page at the pixel width whose part covers the rectangle; marked used.
  const QImage* covering(int page, int pixelWidth, const QRect& needed, PageBitmapKey* key);
  // Any entry of the page, the widest first, to stand in while the right one renders.
  const QImage* standIn(int page, PageBitmapKey* key) const;
  void clear();

  int64_t bytes() const { return bytes_; }
  int64_t peakBytes() const { return peak_; }
  int64_t capacityBytes() const { return capacity_; }

 private:
  struct Entry {
    PageBitmapKey key;
    QImage image;
  };
  void trim();

  int64_t capacity_;
  int64_t bytes_ = 0;
  int64_t peak_ = 0;
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PDFVIEW_PAGE_BITMAP_CACHE_H_
