/*
 * Answers questions about a page from its qpdf dictionary, looked up by object id and generation
 * under the document's lock. A page that is gone yields a null handle, and the box and rotation
 * getters then fall back to US Letter and 0. setRotation is the one edit here, and it marks the
 * poppler side stale.
 */
#include "platform/pdfkit/pdf_page.h"

#include "platform/pdfkit/pdf_document_p.h"

namespace qd {

namespace {

// US Letter: what PDF readers take for a page without a usable media box.
const QRectF kDefaultMediaBox(0, 0, 612, 792);

// The corners may be stored in any order: [612 792 0 0] becomes 0,0 with size 612 by 792. A box
// without area counts as missing, so callers use their fallback.
std::optional<QRectF> rectangle(QPDFObjectHandle box) {
  if (!box.isRectangle()) return std::nullopt;
  QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
  QRectF rect = QRectF(QPointF(r.llx, r.lly), QPointF(r.urx, r.ury)).normalized();
  if (rect.isEmpty()) return std::nullopt;
  return rect;
}

}  // namespace

int PdfPage::index() const {
  if (!document_) return -1;
  std::lock_guard lock(document_->m_->mutex);
  return document_->m_->pageIndex(objectId_, generation_);
}

QRectF PdfPage::mediaBox() const {
  if (!document_) return kDefaultMediaBox;
  std::lock_guard lock(document_->m_->mutex);
  QPDFObjectHandle page = document_->m_->pageObject(objectId_, generation_);
  if (page.isNull()) return kDefaultMediaBox;
  return rectangle(page.getKey("/MediaBox")).value_or(kDefaultMediaBox);
}

QRectF PdfPage::cropBox() const {
  QRectF media = mediaBox();
  if (!document_) return media;
  std::lock_guard lock(document_->m_->mutex);
  QPDFObjectHandle page = document_->m_->pageObject(objectId_, generation_);
  if (page.isNull()) return media;
  std::optional<QRectF> crop = rectangle(page.getKey("/CropBox"));
  if (!crop) return media;
  // A crop box reaching past the media box is cut to it; one lying wholly outside leaves nothing,
  // and the media box is used.
  QRectF clipped = crop->intersected(media);
  return clipped.isEmpty() ? media : clipped;
}

bool PdfPage::resourcesInherited() const {
  if (!document_) return false;
  std::lock_guard lock(document_->m_->mutex);
  return document_->m_->inheritedResources.count({objectId_, generation_}) > 0;
}

// The lock is held while the visitor runs. structureChanged() is not called afterwards, so the
// visitor should only read.
bool PdfPage::visitObject(const std::function<void(QPDFObjectHandle& page)>& visitor) const {
  if (!document_) return false;
  std::lock_guard lock(document_->m_->mutex);
  QPDFObjectHandle page = document_->m_->pageObject(objectId_, generation_);
  if (page.isNull()) return false;
  visitor(page);
  return true;
}

int PdfPage::rotation() const {
  if (!document_) return 0;
  std::lock_guard lock(document_->m_->mutex);
  QPDFObjectHandle page = document_->m_->pageObject(objectId_, generation_);
  if (page.isNull()) return 0;
  QPDFObjectHandle rotate = page.getKey("/Rotate");
  if (!rotate.isInteger()) return 0;
  // The remainder keeps the sign: -90 becomes 270 with the next line, while 45 is no quarter turn
  // and reads as 0.
  long long degrees = rotate.getIntValue() % 360;
  if (degrees < 0) degrees += 360;
  return degrees % 90 == 0 ? static_cast<int>(degrees) : 0;
}

void PdfPage::setRotation(int degrees) {
  if (!document_) return;
  // Taking the remainder before adding 360 keeps the sum from overflowing: -90 gives 270, 450
  // gives 90.
  int normalized = ((degrees % 360) + 360) % 360;
  if (normalized % 90 != 0) return;  // PDF pages turn by quarter turns only
  std::lock_guard lock(document_->m_->mutex);
  QPDFObjectHandle page = document_->m_->pageObject(objectId_, generation_);
  if (page.isNull()) return;
  page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(normalized));
  // Without this, poppler would go on rendering and reading words with the old turn.
  document_->m_->structureChanged();
}

QSizeF PdfPage::displayedMediaSize() const {
  QSizeF size = mediaBox().size();
  // A 612 by 792 page turned by 90 shows as 792 by 612; at 180 it stays 612 by 792.
  return rotation() % 180 == 0 ? size : size.transposed();
}

}  // namespace qd
