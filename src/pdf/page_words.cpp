/*
 * Turns the words of a page into found items or into lines of text. The item functions keep the
 * order in which the page lists its words, and smartFoundLines joins neighbours of that order.
 * smartDisplayedTextLines instead sorts by place: it groups the words into lines across the
 * writing direction, then orders each line along it. Nothing is kept between calls.
 */
#include "pdf/page_words.h"

#include <algorithm>
#include <vector>

namespace qd {

namespace {

// With a page height of 800, a word at y 700 and 12 high gets the top edge 800 - 700 - 12 = 88.
SmartFoundBox boxOf(const QRectF& bounds, double pageHeight) {
  // bounds.y() is the bottom edge: page space has y upward.
  return SmartFoundBox::fromRect(bounds, true, pageHeight);
}

// Two words stand on one line when they are written in the same direction and overlap
// across it, as the page is shown.
bool onOneLine(const PdfWord& a, const PdfWord& b) {
  // For an even number of quarter turns the text runs horizontally, so the vertical extents must
  // overlap, otherwise the horizontal ones. Boxes that only touch do not count.
  if (a.displayTurns != b.displayTurns) return false;
  const QRectF &p = a.displayBounds, &q = b.displayBounds;
  if (a.displayTurns % 2 == 0) return p.top() < q.bottom() && q.top() < p.bottom();
  return p.left() < q.right() && q.left() < p.right();
}

// A word's place as the page is read in its writing direction: along (x grows with
// reading) and across (y grows from line to line), turned back to upright text.
struct ReadPlace {
  double along, alongEnd, across, acrossEnd;
};

// Negating a coordinate reverses its axis, and swapping the two edges keeps start before end. With
// one turn, a word at x 100 to 112 and y 50 to 90 reads along 50 to 90 and across -112 to -100, so
// columns further right come first.
ReadPlace readPlace(const PdfWord& word) {
  const QRectF& b = word.displayBounds;
  switch (((word.displayTurns % 4) + 4) % 4) {
    case 1: return {b.top(), b.bottom(), -b.right(), -b.left()};
    case 2: return {-b.right(), -b.left(), -b.bottom(), -b.top()};
    case 3: return {-b.bottom(), -b.top(), b.left(), b.right()};
    default: return {b.left(), b.right(), b.top(), b.bottom()};
  }
}

}  // namespace

QStringList smartDisplayedTextLines(const PdfPage& page) {
  struct Placed {
    // Points into words, which must stay alive and unchanged until the texts are built.
    const PdfWord* word;
    ReadPlace place;
  };
  struct Line {
    int turns;
    double top, bottom;
    std::vector<Placed> words;
  };
  const std::vector<PdfWord> words = page.words();
  std::vector<Placed> placed;
  for (const PdfWord& word : words) placed.push_back({&word, readPlace(word)});
  // Groups by writing direction, then sorts by the middle across it; the sum of both edges orders
  // like the middle without halving.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.word->displayTurns != b.word->displayTurns ? a.word->displayTurns < b.word->displayTurns
                                                        : a.place.across + a.place.acrossEnd <
                                                              b.place.across + b.place.acrossEnd;
  });
  std::vector<Line> lines;
  for (const Placed& p : placed) {
    const double height = p.place.acrossEnd - p.place.across;
    Line* on = nullptr;
    // Words sorted by their middle: a word's line is among the last few started.
    for (size_t i = lines.size(); i > 0 && i + 4 > lines.size() && !on; --i) {
      Line& line = lines[i - 1];
      // Half of the smaller height must overlap. Against a line from 100 to 112, a word from 104
      // to 110 joins (6 of 6), while one from 108 to 120 starts a new line (4 of 12).
      const double overlap = std::min(line.bottom, p.place.acrossEnd) - std::max(line.top, p.place.across);
      if (line.turns == p.word->displayTurns && overlap >= 0.5 * std::min(line.bottom - line.top, height)) on = &line;
    }
    if (!on) on = &lines.emplace_back(Line{p.word->displayTurns, p.place.across, p.place.acrossEnd, {}});
    // The line grows with each word, so later words are measured against the widened extent.
    on->top = std::min(on->top, p.place.across);
    on->bottom = std::max(on->bottom, p.place.acrossEnd);
    on->words.push_back(p);
  }
  QStringList texts;
  for (Line& line : lines) {
    std::stable_sort(line.words.begin(), line.words.end(),
                     [](const Placed& a, const Placed& b) { return a.place.along < b.place.along; });
    QString text;
    for (size_t i = 0; i < line.words.size(); ++i) {
      if (i > 0) {
        const Placed& before = line.words[i - 1];
        const double gap = line.words[i].place.along - before.place.alongEnd;
        if (before.word->spaceAfter || gap > 0.1 * (line.bottom - line.top)) text += QLatin1Char(' ');
      }
      text += line.words[i].word->text;
    }
    texts.append(text);
  }
  return texts;
}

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
  // Created only after the check for words, because absent items mean a page without text.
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
    // Each word is compared with the one just before it, not with the whole line. As end begins at
    // start + 1, every round takes at least one word.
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
