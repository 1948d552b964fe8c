#include "pdf/page_words.h"

namespace qd {

namespace {

SmartFoundBox boxOf(const QRectF& bounds, double pageHeight) {
  // bounds.y() is the bottom edge: page space has y upward.
  return SmartFoundBox::fromRect(bounds, true, pageHeight);
}

// Two words stand on one line when they are written in the same direction and overlap
// across it, as the page is shown.
bool onOneLine(const PdfWord& a, const PdfWord& b) {
  if (a.displayTurns != b.displayTurns) return false;
  const QRectF &p = a.displayBounds, &q = b.displayBounds;
  if (a.displayTurns % 2 == 0) return p.top() < q.bottom() && q.top() < p.bottom();
  return p.left() < q.right() && q.left() < p.right();
}

}  // namespace

SmartFoundPage smartFoundPage(const PdfPage& page) {
  QRectF media = page.mediaBox();
  SmartFoundPage found;
  found.size = SmartFoundSize::fromSize(media.size());
  std::vector<PdfWord> words = page.words();
  if (words.empty()) return found;
  found.items.emplace();
  for (const PdfWord& word : words) {
    found.items->push_back(SmartFoundItem::make(word.text, boxOf(word.bounds, media.height())));
  }
  return found;
}

SmartFoundPage smartDisplayedPage(const PdfPage& page) {
  SmartFoundPage found;
  found.size = SmartFoundSize::fromSize(page.displayedMediaSize());
  std::vector<PdfWord> words = page.words();
  if (words.empty()) return found;
  found.items.emplace();
  for (const PdfWord& word : words) {
    const QRectF& b = word.displayBounds;
    found.items->push_back(SmartFoundItem::make(word.text, SmartFoundBox{b.x(), b.y(), b.width(), b.height()}));
  }
  return found;
}

SmartFoundPage smartFoundLines(const PdfPage& page) {
  QRectF media = page.mediaBox();
  SmartFoundPage found;
  found.size = SmartFoundSize::fromSize(media.size());
  found.items.emplace();
  std::vector<PdfWord> words = page.words();
  for (size_t start = 0; start < words.size();) {
    QString text = words[start].text;
    QRectF bounds = words[start].bounds;
    size_t end = start + 1;
    for (; end < words.size() && onOneLine(words[end - 1], words[end]); ++end) {
      if (words[end - 1].spaceAfter) text += ' ';
      text += words[end].text;
      bounds |= words[end].bounds;
    }
    found.items->push_back(SmartFoundItem::make(text, boxOf(bounds, media.height())));
    start = end;
  }
  return found;
}

}  // namespace qd
