// The invisible text layer of an engine page: the found words over the page's content, each
// stretched to the box where it was found, in the glyph-less font. Readers extract the words
// with their own characters (any script) at their places; renderers draw nothing, as the
// font has no outlines and the text is set in the invisible rendering mode besides.

#include "pdf/smart_pdf_page.h"

#include "foundation/logger.h"
#include "platform/pdfkit/pdf_canvas.h"

#include <cmath>

namespace qd {

namespace {

// With debug on: the boxes in alternating green and cyan, ever less transparent.
class DebugBoxes {
 public:
  explicit DebugBoxes(size_t itemCount) : step_(0.8 / std::max<size_t>(itemCount, 1)) {}

  void fill(PdfCanvas& canvas, const QRectF& box) {
    canvas.append("q /" + canvas.fillOpacity(alpha_) + " gs 0 1 " + QByteArray(alternate_ ? "0" : "1") + " rg " +
                  pdfNumber(box.x()) + ' ' + pdfNumber(box.y()) + ' ' + pdfNumber(box.width()) + ' ' +
                  pdfNumber(box.height()) + " re f Q");
    alpha_ += step_;
    alternate_ = !alternate_;
  }

 private:
  double step_;
  double alpha_ = 0.1;
  bool alternate_ = true;
};

// The word's box in page points (y upward), or none for an item that draws nothing.
std::optional<QRectF> wordRect(const SmartFoundItem& item, double foundHeight, double sx, double sy,
                               QPointF origin) {
  if (!item.text || !item.box) return std::nullopt;
  std::optional<QRectF> box = item.box->rect();
  if (!box || item.text->trimmed().isEmpty()) return std::nullopt;
  QRectF r(origin.x() + box->x() * sx, origin.y() + (foundHeight - box->y() - box->height()) * sy,
           box->width() * sx, box->height() * sy);
  // No font has a size of 0 or less, and no word fits a box without width.
  if (!(r.width() > 0 && r.height() > 0) || !std::isfinite(r.x()) || !std::isfinite(r.y()) ||
      !std::isfinite(r.width()) || !std::isfinite(r.height())) {
    return std::nullopt;
  }
  return r;
}

}  // namespace

void SmartPDFPage::drawInvisibleText(PdfCanvas& canvas) const {
  if (!foundPage_ || !foundPage_->size || !foundPage_->size->size() || !foundPage_->items) return;
  LumoLogger::log().trace(QStringLiteral("Draws %1 found items. debug = %2")
                              .arg(foundPage_->items->size())
                              .arg(debug_ ? QStringLiteral("true") : QStringLiteral("false")));
  QSizeF found = *foundPage_->size->size();
  QRectF bounds = page_.mediaBox();
  double sx = bounds.width() / found.width(), sy = bounds.height() / found.height();
  if (!std::isfinite(sx) || !std::isfinite(sy)) return;

  DebugBoxes debugBoxes(foundPage_->items->size());
  QPointF lowerLeft(bounds.x(), bounds.y());
  QByteArray font;  // asked for with the first word, so a page without words names no font
  QByteArray text = "BT 3 Tr\n";
  for (const SmartFoundItem& item : *foundPage_->items) {
    std::optional<QRectF> r = wordRect(item, found.height(), sx, sy, lowerLeft);
    if (!r) continue;
    if (debug_) debugBoxes.fill(canvas, *r);
    if (font.isEmpty()) font = canvas.glyphlessFont();
    // The font size is the box's height; the horizontal scaling stretches the word's
    // advances to the box's width.
    double size = r->height();
    double advances = item.text->size() * kGlyphlessAdvance * size;
    text += '/' + font + ' ' + pdfNumber(size) + " Tf " + pdfNumber(100 * r->width() / advances) + " Tz 1 0 0 1 " +
            pdfNumber(r->x()) + ' ' + pdfNumber(r->y()) + " Tm " + glyphlessText(*item.text) + " Tj\n";
  }
  if (font.isEmpty()) return;
  canvas.saveState();
  canvas.append(text + "ET");
  canvas.restoreState();
}

}  // namespace qd
