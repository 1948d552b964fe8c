/*
 * Gives a page edit state its id, its one look at the original page and its comparison. A new
 * state stays fresh until settle has read the text flag and rotation from the original; later
 * calls leave both as they are. Equality compares images by size and pixels and squeeze modes by
 * id, but the original page by address.
 */
#include "pdf/smart_pdf_page_meta.h"

#include <QUuid>

namespace qd {

namespace {

bool sameImage(const std::optional<SmartImage>& a, const std::optional<SmartImage>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->pointSize() == b->pointSize() && a->bitmap() == b->bitmap());
}

// Two nulls or one shared object match at once; separate objects match when their ids do.
bool sameMode(const std::shared_ptr<SmartPDFSqueezeMode>& a, const std::shared_ptr<SmartPDFSqueezeMode>& b) {
  return a == b || (a && b && *a == *b);
}

}  // namespace

SmartPDFPageMeta::SmartPDFPageMeta() : id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {}

bool pageHasText(const PdfPage& page) {
  // Words never hold whitespace: any word is text.
  return !page.words().empty();
}

void SmartPDFPageMeta::settle() {
  // With fresh already false, the stored facts stay even if originalPage has been replaced since.
  if (fresh && originalPage) {
    PdfPage page = originalPage->pdfPage();
    originalPageHasText = pageHasText(page);
    originalPageRotation = page.rotation();
  }
  fresh = false;
}

ValueObject SmartPDFPageMeta::description() const {
  ValueObject result;
  result["id"] = id;
  result["fresh"] = fresh;
  result["originalPage"] = originalPage != nullptr;
  result["originalPageHasText"] = originalPageHasText;
  result["originalPageRotation"] = originalPageRotation;
  result["originalImage"] = originalImage.has_value();
  result["foundPage"] = foundPage.has_value();
  result["squeeze"] = squeeze ? Value(squeeze->id()) : Value::null();
  result["rotation"] = rotation;
  result["textRotation"] = textRotation;
  return result;
}

// Two clones of one page make unequal states, as do two separately constructed states, whose ids
// differ.
bool operator==(const SmartPDFPageMeta& a, const SmartPDFPageMeta& b) {
  return a.id == b.id && a.fresh == b.fresh && a.originalPage == b.originalPage &&
         a.originalPageHasText == b.originalPageHasText && a.originalPageRotation == b.originalPageRotation &&
         sameImage(a.originalImage, b.originalImage) && a.foundPage == b.foundPage &&
         sameMode(a.squeeze, b.squeeze) && a.rotation == b.rotation && a.textRotation == b.textRotation;
}

}  // namespace qd
