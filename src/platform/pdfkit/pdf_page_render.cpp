// Rendering a page through poppler.

#include "platform/pdfkit/pdf_page.h"

#include "platform/pdfkit/pdf_document_p.h"

#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>

#include <QtMath>

namespace qd {
namespace {

enum class Smoothing { Off, Screen };

// The page of the poppler document at the resolutions, only the slice of its pixels, onto
// white. The copy owns its pixels; poppler's buffer goes with its image.
QImage renderSlice(poppler::document* document, int pageIndex, double xDpi, double yDpi, const QRect& slice,
                   Smoothing smoothing) {
  if (!document) return {};
  std::unique_ptr<poppler::page> page(document->create_page(pageIndex));
  if (!page) return {};
  const bool smooth = smoothing == Smoothing::Screen;
  poppler::page_renderer renderer;
  renderer.set_paper_color(0xffffffff);
  renderer.set_image_format(poppler::image::format_argb32);
  renderer.set_render_hint(poppler::page_renderer::antialiasing, smooth);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, smooth);
  renderer.set_render_hint(poppler::page_renderer::text_hinting, smooth);
  const poppler::image image =
      renderer.render_page(page.get(), xDpi, yDpi, slice.x(), slice.y(), slice.width(), slice.height());
  if (!image.is_valid()) return {};
  return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                image.bytes_per_row(), QImage::Format_ARGB32)
      .copy();
}

}  // namespace

QImage PdfPage::render(int pixelsWide, int pixelsHigh) const {
  if (!document_ || pixelsWide <= 0 || pixelsHigh <= 0) return {};
  std::lock_guard lock(document_->m_->mutex);
  int pageIndex = index();
  if (pageIndex < 0) return {};
  QSizeF shown = displayedMediaSize();

  // poppler renders the crop box only. A page cropped smaller is rendered from a copy of
  // its own whose crop box is the media box.
  std::shared_ptr<PdfDocument> uncropped;
  PdfDocument::Members* source = document_->m_.get();
  if (cropBox() != mediaBox()) {
    uncropped = PdfDocument::create();
    PdfPage copy = uncropped->insertCopyOfPage(*this, 0);
    if (!copy.isValid()) return {};
    uncropped->m_->pageObject(copy.objectId_, copy.generation_).removeKey("/CropBox");
    source = uncropped->m_.get();
    pageIndex = 0;
  }
  return renderSlice(source->popplerDocument(), pageIndex, 72.0 * pixelsWide / shown.width(),
                     72.0 * pixelsHigh / shown.height(), QRect(0, 0, pixelsWide, pixelsHigh), Smoothing::Off);
}

QImage PdfPage::renderDisplayed(double scale, const QRect& part) const {
  if (!document_ || !(scale > 0)) return {};
  std::lock_guard lock(document_->m_->mutex);
  const int pageIndex = index();
  if (pageIndex < 0) return {};
  QSizeF shown = cropBox().size();
  if (rotation() % 180 != 0) shown.transpose();
  // The same rounding as the viewer's: a whole page is the pixels it covers.
  const QRect whole(0, 0, qCeil(shown.width() * scale - 1e-6), qCeil(shown.height() * scale - 1e-6));
  const QRect slice = part.isNull() ? whole : part.intersected(whole);
  if (slice.isEmpty()) return {};
  // poppler shows the crop box and turns it by the page's rotation itself.
  return renderSlice(document_->m_->popplerDocument(), pageIndex, 72.0 * scale, 72.0 * scale, slice,
                     Smoothing::Screen);
}

}  // namespace qd
