// Rendering a page through poppler.

#include "platform/pdfkit/pdf_page.h"

#include "platform/pdfkit/pdf_document_p.h"

#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>

namespace qd {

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
  poppler::document* document = source->popplerDocument();
  if (!document) return {};
  std::unique_ptr<poppler::page> page(document->create_page(pageIndex));
  if (!page) return {};

  poppler::page_renderer renderer;
  renderer.set_paper_color(0xffffffff);
  renderer.set_image_format(poppler::image::format_argb32);
  renderer.set_render_hint(poppler::page_renderer::antialiasing, false);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, false);
  poppler::image image = renderer.render_page(page.get(), 72.0 * pixelsWide / shown.width(),
                                              72.0 * pixelsHigh / shown.height(), 0, 0, pixelsWide, pixelsHigh);
  if (!image.is_valid()) return {};
  // The copy owns its pixels; poppler's buffer goes with its image.
  return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                image.bytes_per_row(), QImage::Format_ARGB32)
      .copy();
}

}  // namespace qd
