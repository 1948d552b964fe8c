// Producing the page of an edit state: a copy of the original page, or an image page made
// from the original image (or from the original page squeezed into an image, when that
// is the smaller one), carrying the found words; then the user's turns.

#include "pdf/image_optimization.h"
#include "pdf/page_words.h"
#include "pdf/smart_pdf_document_manager.h"
#include "platform/pdfkit/pdf_document.h"

namespace qd {

namespace {

std::shared_ptr<SmartPDFPage> imagePage(const SmartImageMeta& optimized) {
  return optimized.data.isEmpty() ? SmartPDFPage::fromImage(optimized.image)
                                  : SmartPDFPage::fromImage(optimized.image, optimized.data);
}

// The original page alone as PDF bytes, for comparing with its squeezed image.
std::optional<int64_t> pdfSizeAlone(const SmartPDFPage& page) {
  std::shared_ptr<PdfDocument> single = PdfDocument::create();
  if (!single->insertCopyOfPage(page.pdfPage(), 0).isValid()) return std::nullopt;
  std::optional<QByteArray> bytes = single->write();
  if (!bytes) return std::nullopt;
  return bytes->size();
}

std::shared_ptr<SmartPDFPage> copyOf(const SmartPDFPageMeta& meta) {
  std::shared_ptr<SmartPDFPage> page = meta.originalPage->clone();
  page->setFoundPage(meta.foundPage);  // also none, whatever the copy carried
  page->setTextRotation(meta.textRotation);
  return page;
}

// The original page as a squeezed image when that is what the edit state calls for; none
// when the copy is to be taken.
std::shared_ptr<SmartPDFPage> squeezedPage(const SmartPDFPageMeta& meta) {
  if (!meta.squeeze) return nullptr;
  std::optional<SmartImageMeta> squeezed = optimizeImage(meta.originalPage->pdfPage(), meta.squeeze);
  if (!squeezed) return nullptr;
  // Recognised words on a page with text of its own: the image page keeps only the
  // recognised layer, so sizes do not matter.
  bool keepText = meta.foundPage && meta.originalPageHasText;
  if (!keepText) {
    std::optional<int64_t> own = pdfSizeAlone(*meta.originalPage);
    if (own && *own < squeezed->count) return nullptr;  // the page is already the smaller one
  }
  std::shared_ptr<SmartPDFPage> page = imagePage(*squeezed);
  if (!page) return nullptr;
  page->setFoundPage(meta.foundPage ? meta.foundPage : smartFoundLines(meta.originalPage->pdfPage()));
  // The rendering shows the original turned by its own rotation; the words stand turned
  // relative to the unturned original.
  page->setTextRotation(meta.textRotation - meta.originalPageRotation);
  return page;
}

}  // namespace

void SmartPDFDocumentManagerGeneric::notifyDelegateOfPage(const std::shared_ptr<SmartPDFPage>& page) {
  if (std::shared_ptr<SmartPDFDocumentManagerDelegate> listener = delegate.lock())
    listener->didMakePage(page);
}

std::shared_ptr<SmartPDFPage> SmartPDFDocumentManagerGeneric::makePage(const SmartPDFPageMeta& meta) {
  std::shared_ptr<SmartPDFPage> page;
  if (meta.originalImage) {
    page = imagePage(optimizeImage(*meta.originalImage, meta.squeeze));
    if (!page) return nullptr;
    page->setFoundPage(meta.foundPage);
    page->setTextRotation(meta.textRotation);
  } else if (meta.originalPage) {
    page = squeezedPage(meta);
    if (!page) page = copyOf(meta);
  } else {
    return nullptr;
  }
  PdfPage pdfPage = page->pdfPage();
  pdfPage.setRotation(pdfPage.rotation() + meta.rotation);
  notifyDelegateOfPage(page);
  return page;
}

}  // namespace qd
