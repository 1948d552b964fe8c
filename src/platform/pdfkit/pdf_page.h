// PdfPage: a page of a PdfDocument, by identity: it stays the same page while pages
// before it are inserted or removed, and becomes invalid when it is removed itself.
// A cheap value; all operations lock the page's document (see pdf_document.h).

#ifndef QUILLDESK_PLATFORM_PDFKIT_PDF_PAGE_H_
#define QUILLDESK_PLATFORM_PDFKIT_PDF_PAGE_H_

#include "platform/pdfkit/pdf_word.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class QPDFObjectHandle;

namespace qd {

class PdfDocument;

class PdfPage {
 public:
  PdfPage() = default;

  // False for a default page and for a page removed from its document.
  bool isValid() const { return index() >= 0; }
  const std::shared_ptr<PdfDocument>& document() const { return document_; }
  // Position in the document; -1 when the page is not (or no longer) in it.
  int index() const;

  // The page's media box in page space, normalised (positive width and height). A page
  // without a usable media box is US Letter, as every PDF reader assumes.
  QRectF mediaBox() const;
  // The crop box, clipped to the media box; the media box when the page has none.
  QRectF cropBox() const;
  // The page's rotation, clockwise: 0, 90, 180 or 270 (other values read as 0, as readers do).
  int rotation() const;
  void setRotation(int degrees);
  // The media box's size as the page is shown: width and height exchanged for 90 and 270.
  QSizeF displayedMediaSize() const;

  // The words of the text layer in reading order, without whitespace. Empty when the page
  // has no text (or cannot be read).
  std::vector<PdfWord> words() const;

  // The media box rendered as shown (turned by the rotation) onto white, scaled to the
  // pixel size, antialiasing off. A null image when there is nothing to render into (a
  // size of 0) or the page cannot be rendered.
  QImage render(int pixelsWide, int pixelsHigh) const;
  // For the screen: the crop box as shown (turned by the rotation) at the scale in pixels
  // per point, antialiased, onto white; only the part in the pixel rectangle, whose origin
  // is the shown crop box's top-left corner (a null part renders all of it). A null image
  // for an empty part or a page that cannot be rendered.
  QImage renderDisplayed(double scale, const QRect& part = QRect()) const;

  // Whether the page took its resources from its page tree when its file was opened (they
  // are its own since, and a copy of the page has them as its own).
  bool resourcesInherited() const;

  // Runs the visitor on the page's own qpdf object, under the document's lock, for readers
  // of the page structure the layer has no operation for (the embedded images). False,
  // without calling it, for an invalid page.
  bool visitObject(const std::function<void(QPDFObjectHandle& page)>& visitor) const;

  friend bool operator==(const PdfPage& a, const PdfPage& b) {
    return a.document_ == b.document_ && a.objectId_ == b.objectId_ && a.generation_ == b.generation_;
  }

 private:
  friend class PdfDocument;
  PdfPage(std::shared_ptr<PdfDocument> document, int objectId, int generation)
      : document_(std::move(document)), objectId_(objectId), generation_(generation) {}

  std::shared_ptr<PdfDocument> document_;
  int objectId_ = 0;
  int generation_ = 0;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_PDFKIT_PDF_PAGE_H_
