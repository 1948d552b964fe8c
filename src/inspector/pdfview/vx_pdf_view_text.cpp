// The text side of the viewer: words, selection by dragging and double-clicking, copy and
// the search highlight.

#include "inspector/pdfview/vx_pdf_view.h"

#include "library/window/vx_ledra_window_controller.h"
#include "uikit/vx_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegularExpression>

#include <algorithm>

namespace qd {
namespace {

// Words stand on one line when their boxes overlap vertically by half the smaller height.
bool sameLine(const PdfWord& a, const PdfWord& b) {
  const QRectF& x = a.displayBounds;
  const QRectF& y = b.displayBounds;
  // Negative when the boxes do not overlap. Boxes from 10 to 20 and 12 to 22 overlap by 8, more
  // than 5, and share a line; 10 to 20 and 16 to 26 overlap by 4 and do not.
  const double overlap = std::min(x.bottom(), y.bottom()) - std::max(x.top(), y.top());
  return overlap > 0.5 * std::min(x.height(), y.height());
}

}  // namespace

// Reads a page on first request and keeps the list, also an empty one for a missing document or an
// index out of range. Entries therefore hold for one document only. References stay valid while
// other pages are added, because std::map does not move its elements.
const std::vector<PdfWord>& VXPDFView::words(int index) const {
  auto found = words_.find(index);
  if (found != words_.end()) return found->second;
  std::vector<PdfWord> list;
  if (document_ && index >= 0 && index < pageCount()) list = document_->page(index).words();
  return words_.emplace(index, std::move(list)).first->second;
}

std::optional<VXPDFView::WordRef> VXPDFView::wordAt(const QPoint& viewportPoint, bool nearest) const {
  const int page = pageAndPoint(viewportPoint, true);
  if (page < 0) return std::nullopt;
  // The empty rectangle at the page's origin gives the page's corner in the viewport. With the
  // corner at (20, 50) and scale 2, the viewport point (120, 150) is (50, 50) on the page.
  const QPointF content = (QPointF(viewportPoint) - viewportRectFromDisplayRect(page, QRectF()).topLeft()) / scale_;
  const std::vector<PdfWord>& list = words(page);
  int best = -1;
  double bestDistance = 0;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const QRectF& box = list[i].displayBounds;
    if (box.contains(content)) return WordRef{page, i};
    // Nearest by line first: a point beside a line picks a word of that line.
    const double dy = std::max({box.top() - content.y(), 0.0, content.y() - box.bottom()});
    const double dx = std::max({box.left() - content.x(), 0.0, content.x() - box.right()});
    // One point of vertical distance weighs as much as 1000 across. A word 300 points along the
    // pointer's own line scores 300 and beats one directly above at a distance of 1 point, which
    // scores 1000.
    const double distance = dy * 1000 + dx;
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  // A page without words gives none even when the nearest is asked for.
  if (!nearest || best < 0) return std::nullopt;
  return WordRef{page, best};
}

void VXPDFView::selectWords(int fromPage, int fromWord, int toPage, int toWord) {
  WordRef from{fromPage, fromWord}, to{toPage, toWord};
  // WordRef compares by page, then by index, so a drag backwards from page 2 to page 1 is stored
  // in reading order. selectionString relies on first not being after second.
  if (to < from) std::swap(from, to);
  selection_ = std::make_pair(from, to);
  viewport()->update();
  Q_EMIT selectionChanged();
}

void VXPDFView::clearSelection() {
  // The anchor is dropped even without a selection; otherwise the next drag could start from an
  // old word.
  dragAnchor_.reset();
  if (!selection_) return;
  selection_.reset();
  viewport()->update();
  Q_EMIT selectionChanged();
}

QString VXPDFView::selectionString() const {
  if (!selection_) return {};
  QString text;
  const PdfWord* previous = nullptr;
  int previousPage = -1;
  for (int page = selection_->first.page; page <= selection_->second.page; ++page) {
    const std::vector<PdfWord>& list = words(page);
    const int first = page == selection_->first.page ? selection_->first.index : 0;
    // From word 5 of page 0 to word 3 of page 2 this takes page 0 from word 5, all of page 1 and
    // page 2 up to word 3. A page in between without words gives -1, and the loop below skips it.
    const int last = page == selection_->second.page ? selection_->second.index : static_cast<int>(list.size()) - 1;
    for (int i = first; i <= last && i < static_cast<int>(list.size()); ++i) {
      if (previous) {
        // The separator depends on the word before, even across pages, and a change of page counts
        // as a new line.
        const bool lineGoesOn = previousPage == page && sameLine(*previous, list[i]);
        if (!lineGoesOn) text += QLatin1Char('\n');
        else if (previous->spaceAfter) text += QLatin1Char(' ');
      }
      text += list[i].text;
      previous = &list[i];
      previousPage = page;
    }
  }
  return text;
}

std::optional<QString> VXPDFView::normalizedSelectionString() const {
  if (!selection_) return std::nullopt;
  static const QRegularExpression space(QStringLiteral("\\s+"));
  return selectionString().replace(space, QStringLiteral(" ")).trimmed();
}

bool VXPDFView::isCurrentSelectionEmpty() const { return normalizedSelectionString().value_or(QString()).isEmpty(); }

void VXPDFView::copy() const {
  if (!selection_) return;
  QGuiApplication::clipboard()->setText(selectionString());
}

// A left press clears the selection even beside the text. Other buttons leave it alone, so the
// context menu can still use it.
void VXPDFView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  clearSelection();
  dragAnchor_ = wordAt(event->position().toPoint(), false);
}

void VXPDFView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  // A press beside the text set no anchor, so the first move takes the nearest word. The anchor
  // then stays put while the other end follows the pointer.
  if (!dragAnchor_) dragAnchor_ = wordAt(event->position().toPoint(), true);
  const std::optional<WordRef> focus = wordAt(event->position().toPoint(), true);
  if (dragAnchor_ && focus) selectWords(dragAnchor_->page, dragAnchor_->index, focus->page, focus->index);
}

// The press before the double click has already set the anchor, so moving on with the button held
// extends the selection from that word.
void VXPDFView::mouseDoubleClickEvent(QMouseEvent* event) {
  const std::optional<WordRef> word = wordAt(event->position().toPoint(), false);
  if (word) selectWords(word->page, word->index, word->page, word->index);
}

// A source that is set wins, even if its text is empty. Without a window controller of the
// expected type there is no search text.
QString VXPDFView::currentSearchText() const {
  if (searchTextSource_) return searchTextSource_();
  const auto* window = qobject_cast<const VXWindow*>(this->window());
  const auto* controller = window ? qobject_cast<const VXLedraWindowController*>(window->windowController()) : nullptr;
  return controller ? controller->searchString() : QString();
}

void VXPDFView::handleSearchString() {
  if (!document_) return;
  highlights_.clear();
  const QString needle = currentSearchText();
  if (!needle.isEmpty()) {
    for (int page = 0; page < pageCount(); ++page) {
      // The page's text with each character's word, so a match maps back to boxes; a match
      // covers the part of each word it spans, by its share of the word's characters.
      const std::vector<PdfWord>& list = words(page);
      // text and owner grow in step, one entry per character, so a match position indexes owner
      // directly. For the words "ab" and "cd", the match "b c" covers the last character of the
      // first word, a separator and the first of the second, giving two rectangles.
      QString text;
      std::vector<std::pair<int, int>> owner;  // word, character within it; -1 for separators
      for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        for (int c = 0; c < list[i].text.size(); ++c) owner.emplace_back(i, c);
        text += list[i].text;
        if (list[i].spaceAfter) {
          text += QLatin1Char(' ');
          owner.emplace_back(-1, 0);
        }
      }
      // The search goes on behind each match, so matches do not overlap: "aa" is found once in
      // "aaa".
      for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
           at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
        std::map<int, std::pair<int, int>> spans;  // word to its first and last matched character
        for (qsizetype c = at; c < at + needle.size(); ++c) {
          const auto [word, character] = owner[c];
          if (word < 0) continue;
          auto [span, inserted] = spans.try_emplace(word, character, character);
          if (!inserted) span->second.second = character;
        }
        for (const auto& [word, span] : spans) {
          const QRectF& box = list[word].displayBounds;
          // Characters are taken as equally wide. In "Total", 50 points wide, the match "ot"
          // covers characters 1 to 2 and gets a box 20 wide, starting 10 from the left.
          const double share = box.width() / std::max<qsizetype>(1, list[word].text.size());
          highlights_.push_back({page, QRectF(box.left() + span.first * share, box.top(),
                                              (span.second - span.first + 1) * share, box.height())});
        }
      }
    }
  }
  viewport()->update();
}

}  // namespace qd
