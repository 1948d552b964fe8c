/*
 * Makes the preview pages and paints them. render() fixes the common width and starts a chain of
 * zero timers; each turn fills one page with the rows left in rest_ and keeps what did not fit for
 * the next, and section_ moves on when a section has no rows left. The chain ends in
 * finishRendering(), or without it when the document is cancelled or forgotten. The view owns the
 * pages, while sections hold plain pointers to them.
 */
#include "export/printkit/print_document_view.h"

#include "export/printkit/print_document.h"
#include "export/printkit/print_layout.h"
#include "export/printkit/print_painter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace qd {

PrintDocumentView::PrintDocumentView(PrintDocument* document) : document_(document) {
  setFocusPolicy(Qt::StrongFocus);
  // Copied, because the pages are still painted after the document has been forgotten.
  shadowColor_ = document->documentShadow.color;
  shadowBlur_ = document->documentShadow.blurRadius;
  shadowOffset_ = document->documentShadow.offset;
  const PrintMargins& margins = document->documentMargins;
  resize(static_cast<int>(margins.left + margins.right), static_cast<int>(margins.top + margins.bottom));
}

std::vector<PrintPage*> PrintDocumentView::pages() const {
  std::vector<PrintPage*> pages;
  for (const auto& page : pages_) pages.push_back(page.get());
  return pages;
}

void PrintDocumentView::render() {
  completed_ = false;
  document_->setCompleted(false);
  Q_EMIT document_->hasPagesChanged();
  for (const PrintSectionPtr& section : document_->sections())
    pageWidth_ = std::max(pageWidth_, section->pageSize.width());
  QTimer::singleShot(0, this, &PrintDocumentView::renderNextPage);
}

void PrintDocumentView::renderNextPage() {
  if (!document_ || document_->cancelled()) return;
  const std::vector<PrintSectionPtr>& sections = document_->sections();
  // Passes over sections that are used up. One without values gets no page, but the delegate is
  // still told of it.
  while (section_ < sections.size()) {
    PrintDocumentSection& section = *sections[section_];
    if (!sectionStarted_) {
      rest_ = section.values;
      sectionStarted_ = true;
    }
    if (!rest_.isEmpty()) break;
    if (document_->delegate) document_->delegate->didAddSection(*document_, section);
    ++section_;
    sectionStarted_ = false;
  }
  if (section_ >= sections.size()) return finishRendering();
  PrintDocumentSection& section = *sections[section_];
  PrintPage& page = addPage(section);
  // The page is entered in its section before it is filled, so the section's callbacks during
  // addValues already find it there.
  section.pages.push_back(&page);
  rest_ = addValues(*document_, page, rest_);
  section.didAddPageView(*document_, page);
  // Resizing is costly with many pages: the first five, every 25th, and the end.
  if (counter_ < 5 || counter_ % 25 == 0) refreshFrame();
  ++counter_;
  update();
  QTimer::singleShot(0, this, &PrintDocumentView::renderNextPage);
}

void PrintDocumentView::finishRendering() {
  completed_ = true;
  refreshFrame();
  // Lets the waiting print and save operations start, now that the list of pages is final.
  document_->setCompleted(true);
  const std::vector<PrintPage*> all = pages();
  if (document_->delegate) document_->delegate->didFinishRenderingPages(*document_, all);
  for (const PrintSectionPtr& section : document_->sections()) section->didFinishRenderingPages(*document_, all);
  Q_EMIT document_->renderingFinished();
}

PrintPage& PrintDocumentView::addPage(PrintDocumentSection& section) {
  const PrintMargins& margins = document_->documentMargins;
  const QSizeF size = section.pageSize;
  // The gap between two pages is the top margin alone. With a margin of 20 and pages 842 high, the
  // first spans 20 to 862 and the second starts at 882.
  const double y = pages_.empty() ? margins.top : pages_.back()->frame.bottom() + margins.top;
  // A page 595 wide among pages up to 842 wide, with a left margin of 20, gets 123.5 + 20 = 143.5,
  // rounded down to 143.
  const double x = std::floor((pageWidth_ - size.width()) * 0.5 + margins.left);
  auto page = std::make_unique<PrintPage>();
  page->frame = QRectF(QPointF(x, y), size);
  page->section = &section;
  page->index = static_cast<int>(pages_.size());
  Q_EMIT document_->hasPagesChanged();
  // The vector may move its pointers as it grows, but the pages stay where they are, so references
  // to them hold.
  pages_.push_back(std::move(page));
  Q_EMIT document_->hasPagesChanged();
  return *pages_.back();
}

void PrintDocumentView::refreshFrame() {
  if (!document_) return;
  const PrintMargins& margins = document_->documentMargins;
  const double bottom = pages_.empty() ? 0 : pages_.back()->frame.bottom();
  resize(static_cast<int>(std::ceil(pageWidth_ + margins.left + margins.right)),
         static_cast<int>(std::ceil(bottom + margins.bottom)));
  Q_EMIT frameRefreshed(static_cast<int>(pages_.size()));
}

void PrintDocumentView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF visible = event->rect();
  bool seen = false;
  for (const auto& page : pages_) {
    if (!page->frame.intersects(visible)) {
      // Pages lie in order from top to bottom, so after the visible ones no further page can
      // intersect.
      if (seen) break;
      continue;
    }
    seen = true;
    // The shadow fades out over its blur radius.
    for (int ring = 1; ring <= static_cast<int>(shadowBlur_); ++ring) {
      QColor color = shadowColor_;
      // Each ring is a full rectangle, larger and fainter than the one before; where they overlap
      // the shadow is darkest. At half opacity and blur 3 the rings get about 0.125, 0.063 and
      // 0.042.
      color.setAlphaF(shadowColor_.alphaF() / (shadowBlur_ + 1) / ring);
      // The offset counts upwards, so its y is negated: -1 moves the shadow 1 down.
      painter.fillRect(page->frame.translated(shadowOffset_.x(), -shadowOffset_.y()).adjusted(-ring, -ring, ring, ring),
                       color);
    }
    painter.save();
    painter.translate(page->frame.topLeft());
    paint(painter, *page);
    painter.restore();
  }
}

void PrintDocumentView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

}  // namespace qd
