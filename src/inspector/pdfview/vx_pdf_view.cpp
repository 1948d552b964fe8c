/*
 * Lays out the pages of a PDF in a scroll area, paints them from cached bitmaps and keeps overlays
 * in place over them. relayout turns page sizes, mode and scale into one content rectangle per
 * page; painting, hit testing and overlays all read those rectangles, and a page not shown has an
 * empty one. paintEvent draws what the cache has and asks the renderer for the rest, whose results
 * come back through pageRendered and cause another paint. Anything that changes pages, mode, scale
 * or viewport size has to end in relayout, while scrolling only moves the overlays and repaints.
 */
#include "inspector/pdfview/vx_pdf_view.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "inspector/pdfview/page_renderer.h"
#include "inspector/pdfview/pdf_overlay_hover.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>

namespace qd {
namespace {

constexpr double kMargin = 8;      // around the pages, logical pixels
constexpr double kGap = 8;         // between rows and between the pages of a row
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 16;
constexpr double kZoomStep = 1.25;
// A page bigger than this at its scale is rendered as the part around the viewport only.
constexpr int64_t kMaxWholePagePixels = 4096LL * 4096;
constexpr int kPartGrid = 256;

int renderThreads() { return std::clamp(QThread::idealThreadCount() - 1, 1, 4); }

void assertMainThread() {
  if (!isMainThread()) softAssertFailed("!!([LumoQueue isMain])", QStringLiteral("Code running outside of main thread."));
}

}  // namespace

VXPDFView::VXPDFView(QWidget* parent) : QAbstractScrollArea(parent) {
  // Always on, so the viewport's width does not depend on the height of the content; otherwise
  // fitting to the width could show or hide the bar and change the width again.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(false);  // drops go to the drop area of the detail view and the window
  viewport()->setMouseTracking(true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  configure();
}

VXPDFView::~VXPDFView() = default;

void VXPDFView::configure() {
  const UserDefaults& defaults = UserDefaults::standard();
  const int64_t mode = defaults.intValue(kDisplayModeKey, SinglePageContinuous);
  // Goes through the apply functions, which store nothing, so reading the settings does not write
  // them back; a stored mode outside the enum's range falls back to continuous single pages.
  applyDisplayMode(mode >= SinglePage && mode <= TwoUpContinuous ? static_cast<DisplayMode>(mode)
                                                                  : SinglePageContinuous);
  applyAutoScales(defaults.boolValue(kAutoScalesKey, true));
  didInit_ = true;
  handleSearchString();
}

// Returns false only for a PDF that cannot be opened; empty bytes clear the viewer and count as
// success. Everything derived from the old pages is dropped first, since its page numbers would
// mean other pages in the new file.
bool VXPDFView::setDocument(const QByteArray& pdf) {
  clearSelection();
  highlights_.clear();
  renderer_.reset();
  cache_.clear();
  failed_.clear();
  words_.clear();
  document_.reset();
  pages_.clear();
  data_.clear();
  spreadPage_ = 0;
  emptyText_.clear();
  bool shown = true;
  if (!pdf.isEmpty()) {
    PdfError error;
    document_ = PdfDocument::open(pdf, &error);
    if (document_) {
      data_ = pdf;
      for (const PdfPage& page : document_->pages()) pages_.push_back(PageTransform::of(page));
      renderer_ = std::make_unique<PageRenderer>(data_, renderThreads());
      connect(renderer_.get(), &PageRenderer::rendered, this, &VXPDFView::pageRendered);
    } else {
      shown = false;
      emptyText_ = error.kind == PdfError::Kind::PasswordRequired ? localize(QStringLiteral("This PDF is locked with a password."))
                                                                   : localize(QStringLiteral("This PDF cannot be read."));
    }
  }
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  relayout();
  handleSearchString();
  Q_EMIT documentChanged();
  return shown;
}

void VXPDFView::showEmpty(const QString& text) {
  setDocument({});
  // Set after setDocument, which clears the text.
  emptyText_ = text;
  viewport()->update();
}

PdfOverlayHover* VXPDFView::overlayHover() const { return hover_; }

void VXPDFView::setOverlayHover(PdfOverlayHover* hover) {
  if (hover_) disconnect(hover_, nullptr, this, nullptr);
  hover_ = hover;
  if (hover_) connect(hover_, &PdfOverlayHover::hoverChanged, this, &VXPDFView::updateCursor);
  updateCursor();
}

void VXPDFView::updateCursor() {
  viewport()->setCursor(hover_ && hover_->isPointerInsideOfButton() >= 1 ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void VXPDFView::setDisplayMode(DisplayMode mode) {
  assertMainThread();
  applyDisplayMode(mode);
  if (!didInit_) return;
  UserDefaults::standard().setValue(kDisplayModeKey, Value(static_cast<int64_t>(mode)));
}

void VXPDFView::setAutoScales(bool autoScales) {
  assertMainThread();
  applyAutoScales(autoScales);
  if (!didInit_) return;
  UserDefaults::standard().setValue(kAutoScalesKey, Value(autoScales));
}

void VXPDFView::applyDisplayMode(DisplayMode mode) {
  // Read before the mode changes, as the answer depends on the old mode and layout. Index 5 in
  // continuous mode comes back as the spread of 4 and 5 in two-up, because goToPage rounds down to
  // the even index.
  const int page = currentPage();
  mode_ = mode;
  spreadPage_ = 0;
  relayout();
  goToPage(page);
}

void VXPDFView::applyAutoScales(bool autoScales) {
  autoScales_ = autoScales;
  relayout();
}

void VXPDFView::setScaleFactor(double scale) {
  // Automatic scaling goes off first; left on, relayout would replace the scale given here with
  // the fitted one.
  if (autoScales_) setAutoScales(false);
  applyScale(scale, viewport()->rect().center());
}

void VXPDFView::applyScale(double scale, const QPoint& anchor) {
  scale = std::clamp(scale, kMinScale, kMaxScale);
  if (qFuzzyCompare(scale, scale_)) return;
  // The content point under the anchor stays under it.
  const QPointF before = (QPointF(anchor) + scrollOffset()) / scale_;
  scale_ = scale;
  // The layout comes before the scroll positions: the bars clamp to their range, which must
  // already fit the new size.
  relayout();
  // Back to pixels at the new scale, less the anchor's place in the viewport. Going from 1 to 2
  // with the anchor at y 100 and an offset of 300, the point at 400 moves to 800 and the offset
  // becomes 700.
  const QPointF after = before * scale_ - QPointF(anchor);
  horizontalScrollBar()->setValue(qRound(after.x()));
  verticalScrollBar()->setValue(qRound(after.y()));
  relayoutOverlays();
  Q_EMIT scaleChanged();
}

void VXPDFView::zoomIn() { setScaleFactor(scale_ * kZoomStep); }
void VXPDFView::zoomOut() { setScaleFactor(scale_ / kZoomStep); }
void VXPDFView::actualSize() { setScaleFactor(1.0); }

std::vector<int> VXPDFView::shownPages() const {
  std::vector<int> shown;
  const int count = pageCount();
  if (mode_ == SinglePageContinuous || mode_ == TwoUpContinuous) {
    for (int i = 0; i < count; ++i) shown.push_back(i);
  } else if (count > 0) {
    shown.push_back(spreadPage_);
    if (mode_ == TwoUp && spreadPage_ + 1 < count) shown.push_back(spreadPage_ + 1);
  }
  return shown;
}

void VXPDFView::relayout() {
  const int count = pageCount();
  // Pages outside the shown ones keep this empty rectangle, which the other methods take as not
  // laid out.
  layout_.assign(count, QRectF());
  const std::vector<int> shown = shownPages();
  const int columns = (mode_ == TwoUp || mode_ == TwoUpContinuous) ? 2 : 1;
  // Rows of pages in points; the widest row decides the automatic scale.
  std::vector<std::vector<int>> rows;
  for (size_t i = 0; i < shown.size(); i += columns) {
    rows.emplace_back(shown.begin() + i, shown.begin() + std::min(shown.size(), i + columns));
  }
  double widest = 0;
  for (const std::vector<int>& row : rows) {
    double width = 0;
    for (int page : row) width += pages_[page].displayedSize().width();
    widest = std::max(widest, width);
  }
  if (autoScales_ && widest > 0) {
    // Margins and the gap keep their pixel size at any zoom, so they come off before dividing: a
    // viewport of 816 and one column of pages 400 points wide leave 800 and give a scale of 2.
    const double available = viewport()->width() - 2 * kMargin - (columns - 1) * kGap;
    const double fitted = std::clamp(available / widest, kMinScale, kMaxScale);
    if (!qFuzzyCompare(fitted, scale_)) {
      scale_ = fitted;
      Q_EMIT scaleChanged();
    }
  }
  double contentWidth = 0;
  for (const std::vector<int>& row : rows) {
    // Rows are never empty, so size() - 1 cannot wrap around.
    double width = (row.size() - 1) * kGap;
    for (int page : row) width += pages_[page].displayedSize().width() * scale_;
    contentWidth = std::max(contentWidth, width + 2 * kMargin);
  }
  contentWidth = std::max<double>(contentWidth, viewport()->width());
  double y = kMargin;
  for (const std::vector<int>& row : rows) {
    double width = (row.size() - 1) * kGap, height = 0;
    for (int page : row) {
      const QSizeF size = pages_[page].displayedSize() * scale_;
      width += size.width();
      height = std::max(height, size.height());
    }
    // Whole logical pixels: at every device ratio bitmaps then meet device pixels exactly.
    double x = std::round((contentWidth - width) / 2);
    for (int page : row) {
      const QSizeF size = pages_[page].displayedSize() * scale_;
      layout_[page] = QRectF(QPointF(x, std::round(y)), size);
      x = std::round(x + size.width() + kGap);
    }
    y += height + kGap;
  }
  // y stands one gap below the last row, and the bottom margin takes that gap's place. One page
  // 100 high gives 8 + 100 + 8 = 116.
  contentSize_ = QSizeF(contentWidth, rows.empty() ? 0 : y - kGap + kMargin);
  horizontalScrollBar()->setRange(0, std::max(0, qCeil(contentSize_.width()) - viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, qCeil(contentSize_.height()) - viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(20);
  horizontalScrollBar()->setSingleStep(20);
  relayoutOverlays();
  viewport()->update();
  if (shown != lastShown_) {
    // Stored before the signal, so a slot that causes another relayout does not set it off again
    // for the same pages.
    lastShown_ = shown;
    Q_EMIT visiblePagesChanged();
  }
}

QPointF VXPDFView::scrollOffset() const {
  return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

int VXPDFView::currentPage() const {
  if (pageCount() == 0) return 0;
  if (mode_ == SinglePage || mode_ == TwoUp) return spreadPage_;
  const double top = scrollOffset().y();
  for (int i = 0; i < pageCount(); ++i) {
    // A page counts until no more than the gap's 8 pixels of it are left below the top edge, so a
    // sliver of the previous page does not win.
    if (layout_[i].bottom() > top + kGap) return i;
  }
  return pageCount() - 1;
}

void VXPDFView::goToPage(int index) {
  if (pageCount() == 0) return;
  index = std::clamp(index, 0, pageCount() - 1);
  if (mode_ == SinglePage || mode_ == TwoUp) {
    const int first = mode_ == TwoUp ? index - index % 2 : index;
    if (first != spreadPage_) {
      spreadPage_ = first;
      verticalScrollBar()->setValue(0);
      relayout();
    }
    return;
  }
  verticalScrollBar()->setValue(qRound(layout_[index].top() - kMargin));
}

// Steps by a whole spread in both two-up modes; goToPage clamps, so a step past either end stops
// at the first or last page.
void VXPDFView::goToNextPage() { goToPage(currentPage() + ((mode_ == TwoUp || mode_ == TwoUpContinuous) ? 2 : 1)); }
void VXPDFView::goToPreviousPage() { goToPage(currentPage() - ((mode_ == TwoUp || mode_ == TwoUpContinuous) ? 2 : 1)); }

std::vector<int> VXPDFView::visiblePages() const {
  std::vector<int> visible;
  const QRectF shown(scrollOffset(), QSizeF(viewport()->size()));
  for (int i = 0; i < pageCount(); ++i) {
    if (!layout_[i].isEmpty() && layout_[i].intersects(shown)) visible.push_back(i);
  }
  return visible;
}

bool VXPDFView::isPageVisible(int index) const {
  if (index < 0 || index >= pageCount()) return false;
  // In the continuous modes each page has its place and overlays follow the scrolling, so a page
  // counts even when it is scrolled out of sight; only the paged modes look at the viewport.
  if (mode_ == SinglePageContinuous || mode_ == TwoUpContinuous) return true;
  const std::vector<int> visible = visiblePages();
  return std::find(visible.begin(), visible.end(), index) != visible.end();
}

PageTransform VXPDFView::pageTransform(int index) const {
  return index >= 0 && index < pageCount() ? pages_[index] : PageTransform();
}

QRectF VXPDFView::viewportRectFromDisplayRect(int index, const QRectF& displayRect) const {
  if (index < 0 || index >= pageCount() || layout_[index].isEmpty()) return {};
  // From page points to viewport pixels. A page at (8, 8), scrolled down by 100 at scale 2, puts
  // the rectangle (10, 20, 30, 5) at (28, -52) with size 60 by 10.
  const QPointF origin = layout_[index].topLeft() - scrollOffset();
  return QRectF(origin + displayRect.topLeft() * scale_, displayRect.size() * scale_);
}

// Gives the index of the page under the point, or with nearest the closest one, and -1 for none.
// pagePoint is written only when a page was found and is not clamped, so with nearest it can lie
// outside the page.
int VXPDFView::pageAndPoint(const QPoint& viewportPoint, bool nearest, QPointF* pagePoint) const {
  const QPointF content = QPointF(viewportPoint) + scrollOffset();
  int found = -1;
  double best = 0;
  for (int i = 0; i < pageCount(); ++i) {
    const QRectF& rect = layout_[i];
    if (rect.isEmpty()) continue;
    const double dx = std::max({rect.left() - content.x(), 0.0, content.x() - rect.right()});
    const double dy = std::max({rect.top() - content.y(), 0.0, content.y() - rect.bottom()});
    const double distance = dx * dx + dy * dy;
    if ((distance == 0 || nearest) && (found < 0 || distance < best)) {
      found = i;
      best = distance;
    }
  }
  if (found >= 0 && pagePoint) {
    *pagePoint = pages_[found].pagePointFromDisplayPoint((content - layout_[found].topLeft()) / scale_);
  }
  return found;
}

void VXPDFView::anchorOverlay(QWidget* widget, int page, const QRectF& displayRect, const QMarginsF& outset) {
  // The viewport becomes the parent and owner. setParent hides the widget; relayoutOverlays below
  // shows it again once it has its place.
  widget->setParent(viewport());
  anchored_.erase(std::remove_if(anchored_.begin(), anchored_.end(), [](const Anchored& a) { return !a.widget; }),
                  anchored_.end());
  anchored_.push_back({widget, page, displayRect, outset});
  relayoutOverlays();
}

void VXPDFView::relayoutOverlays() {
  for (const Anchored& anchored : anchored_) {
    if (!anchored.widget || anchored.widget->parentWidget() != viewport()) continue;
    const QRectF rect = viewportRectFromDisplayRect(anchored.page, anchored.displayRect);
    if (rect.isEmpty()) {
      anchored.widget->hide();
      continue;
    }
    anchored.widget->setGeometry(rect.marginsAdded(anchored.outset).toAlignedRect());
    anchored.widget->show();
  }
}

PageBitmapKey VXPDFView::wantedKey(int index, double deviceScale, const QRectF& viewportRect, QRect* needed) const {
  const QSizeF shown = pages_[index].displayedSize() * deviceScale;
  // The small amount taken off keeps a rounding error from adding a pixel: 1190.0000001 becomes
  // 1190, not 1191.
  const QRect whole(0, 0, qCeil(shown.width() - 1e-6), qCeil(shown.height() - 1e-6));
  PageBitmapKey key{index, whole.width(), whole};
  *needed = whole;
  // Multiplied in 64 bits, as the product can exceed an int. A page of 595 by 842 points at device
  // scale 4 has about 8 million pixels and is rendered whole; at 8 it has about 32 million, above
  // the limit of 16.8 million.
  if (static_cast<int64_t>(whole.width()) * whole.height() <= kMaxWholePagePixels) return key;
  // At high zoom: the visible part, with half a viewport around it, on a coarse grid so that
  // small scrolls keep using it.
  const double ratio = deviceScale / scale_;
  const QRectF visible = viewportRect.intersected(QRectF(viewport()->rect())).translated(-viewportRect.topLeft());
  *needed = QRectF(visible.topLeft() * ratio, visible.size() * ratio).toAlignedRect().intersected(whole);
  const int marginX = qCeil(viewport()->width() * ratio / 2), marginY = qCeil(viewport()->height() * ratio / 2);
  QRect part = needed->adjusted(-marginX, -marginY, marginX, marginY);
  // Widened outward to the grid: left 300 goes to 256 and right 700 to 768. Whatever falls outside
  // the page is cut off below.
  part.setLeft(part.left() / kPartGrid * kPartGrid);
  part.setTop(part.top() / kPartGrid * kPartGrid);
  part.setRight((part.right() / kPartGrid + 1) * kPartGrid);
  part.setBottom((part.bottom() / kPartGrid + 1) * kPartGrid);
  key.part = part.intersected(whole);
  return key;
}

bool VXPDFView::paintPage(QPainter& painter, int index, double deviceScale, std::vector<PageBitmapKey>& wanted) {
  const QRectF rect = viewportRectFromDisplayRect(index, QRectF(QPointF(0, 0), pages_[index].displayedSize()));
  painter.fillRect(rect, Qt::white);
  QRect needed;
  const PageBitmapKey key = wantedKey(index, deviceScale, rect, &needed);
  PageBitmapKey drawn;
  const double ratio = deviceScale / scale_;
  // Looked up with needed, not with key.part: an older bitmap of the same pixel width serves as
  // long as it covers what is visible.
  if (const QImage* image = cache_.covering(index, key.pixelWidth, needed, &drawn)) {
    // Drawn pixel for pixel: the page's origin is on a device pixel.
    painter.drawImage(QRectF(rect.topLeft() + QPointF(drawn.part.topLeft()) / ratio, QSizeF(image->size()) / ratio),
                      *image);
    return true;
  }
  if (const QImage* standIn = cache_.standIn(index, &drawn)) {
    // A bitmap of another scale is stretched until the sharp one is ready. With the page 600 wide
    // and the bitmap made for 300, the factor is 2 and a part starting at 50 is drawn from 100.
    const double factor = rect.width() / drawn.pixelWidth;
    painter.drawImage(QRectF(rect.topLeft() + QPointF(drawn.part.topLeft()) * factor,
                             QSizeF(drawn.part.size()) * factor),
                      *standIn);
  }
  // A key that failed is not asked for again; pageRendered repaints after a failure too, so the
  // request would repeat endlessly.
  if (std::find(failed_.begin(), failed_.end(), key) == failed_.end()) wanted.push_back(key);
  return false;
}

void VXPDFView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Mid));
  if (!document_) {
    lastPaintSharp_ = false;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
    return;
  }
  // The engine's device is where the pixels go: the backing store, or the image a grab
  // paints into (the painter's own device is the viewport then, at its ratio).
  const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
  const double deviceScale = scale_ * (target ? target->devicePixelRatioF() : devicePixelRatioF());
  std::vector<PageBitmapKey> wanted;
  const std::vector<int> visible = visiblePages();
  lastPaintSharp_ = true;
  // paintPage stands first in the condition so that it runs for each page, even after one was not
  // sharp.
  for (int index : visible) lastPaintSharp_ = paintPage(painter, index, deviceScale, wanted) && lastPaintSharp_;

  // Marks over the text: multiplied, so the ink stays black.
  painter.setCompositionMode(QPainter::CompositionMode_Multiply);
  const QColor found = QColor::fromRgbF(1.0, 0.896, 0.0, 1.0);
  for (const Highlight& highlight : highlights_) {
    if (std::find(visible.begin(), visible.end(), highlight.page) == visible.end()) continue;
    painter.fillRect(viewportRectFromDisplayRect(highlight.page, highlight.displayRect), found);
  }
  if (selection_) {
    const QColor selected = palette().color(QPalette::Highlight).lighter(160);
    // Walks from the first to the last selected word inclusive, over page ends and past pages
    // without words. The break keeps words from being asked for a page after the last.
    for (WordRef at = selection_->first; at <= selection_->second;) {
      const std::vector<PdfWord>& list = words(at.page);
      if (at.index < static_cast<int>(list.size())) {
        painter.fillRect(viewportRectFromDisplayRect(at.page, list[at.index].displayBounds), selected);
        ++at.index;
      } else {
        at = {at.page + 1, 0};
        if (at.page >= pageCount()) break;
      }
    }
  }

  // What is not there yet: the visible pages first, then the neighbours of the viewport.
  if (!visible.empty()) {
    const int before = visible.front() - 1, after = visible.back() + 1;
    // The page after comes first: with 2 and 3 visible the order is 4, 1, 5. In the paged modes
    // pages not shown have empty rectangles and drop out.
    for (int index : {after, before, after + 1}) {
      if (index < 0 || index >= pageCount() || layout_[index].isEmpty()) continue;
      QRect needed;
      const QRectF rect = viewportRectFromDisplayRect(index, QRectF(QPointF(0, 0), pages_[index].displayedSize()));
      const PageBitmapKey key = wantedKey(index, deviceScale, rect, &needed);
      // Whole pages only: at high zoom the part a neighbour will show is not known yet.
      const bool whole = needed == key.part;
      if (whole && !cache_.covering(index, key.pixelWidth, needed, nullptr) &&
          std::find(failed_.begin(), failed_.end(), key) == failed_.end()) {
        wanted.push_back(key);
      }
    }
  }
  if (renderer_) renderer_->request(wanted);
}

void VXPDFView::pageRendered(const PageBitmapKey& key, const QImage& image) {
  if (image.isNull()) {
    LumoLogger::log().warn(QStringLiteral("Page %1 cannot be rendered").arg(key.page + 1));
    failed_.push_back(key);
  } else {
    cache_.insert(key, image);
  }
  viewport()->update();
}

void VXPDFView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // With automatic scaling the new width also gives a new scale.
  relayout();
}

void VXPDFView::scrollContentsBy(int, int) {
  // Overlays are child widgets placed in viewport coordinates and would otherwise stay put while
  // the pages move.
  relayoutOverlays();
  viewport()->update();
}

void VXPDFView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // angleDelta is 120 for one notch of a common wheel. Finer devices send less and zoom in
    // proportion: 60 is half a step, a factor of about 1.118.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
      if (autoScales_) setAutoScales(false);
      applyScale(scale_ * std::pow(kZoomStep, steps), event->position().toPoint());
    }
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void VXPDFView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::ZoomIn) ||
      (event->modifiers() & Qt::ControlModifier && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal))) {
    zoomIn();
  } else if (event->matches(QKeySequence::ZoomOut)) {
    zoomOut();
  } else if (event->modifiers() & Qt::ControlModifier && event->key() == Qt::Key_0) {
    actualSize();
  } else if (event->matches(QKeySequence::Copy)) {
    copy();
  } else if ((mode_ == SinglePage || mode_ == TwoUp) && event->key() == Qt::Key_PageDown) {
    // PageUp and PageDown turn pages only in the paged modes; in the continuous ones they fall to
    // the base class, which scrolls.
    goToNextPage();
  } else if ((mode_ == SinglePage || mode_ == TwoUp) && event->key() == Qt::Key_PageUp) {
    goToPreviousPage();
  } else {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
}

void VXPDFView::enterEvent(QEnterEvent* event) {
  QAbstractScrollArea::enterEvent(event);
  if (!hover_) return;
  hover_->setPointerInsideOfPDFView(true);
  hover_->render();
}

void VXPDFView::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  if (!hover_) return;
  hover_->setPointerInsideOfPDFView(false);
  hover_->render();
}

void VXPDFView::contextMenuEvent(QContextMenuEvent* event) {
  // Delivered through the viewport: the position is in its coordinates.
  std::unique_ptr<QMenu> menu = menuForEvent(event->pos());
  // menu owns the QMenu until exec returns; null means there is nothing to show.
  if (menu) menu->exec(event->globalPos());
}

}  // namespace qd
