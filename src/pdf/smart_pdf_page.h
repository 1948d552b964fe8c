// SmartPDFPage: the engine's page. A page of the PDF layer together with the words found
// on it by text recognition (foundPage), the angle at which those words stand
// (textRotation) and a debug switch. When its document is written, the page draws the
// found words as an invisible text layer over its own content; that is how a scanned page
// becomes searchable. A page opened from a file has no found words and draws nothing.
//
// Every page of a SmartPDFDocument is a SmartPDFPage. Pages are shared (clone() may answer
// the page itself); create them with the factories. No locks of its own: a page must not
// be changed while another thread writes its document.

#ifndef QUILLDESK_PDF_SMART_PDF_PAGE_H_
#define QUILLDESK_PDF_SMART_PDF_PAGE_H_

#include "pdf/found_content.h"
#include "pdf/smart_image.h"
#include "platform/pdfkit/pdf_page.h"

#include <QSizeF>

#include <memory>
#include <optional>

namespace qd {

class PdfCanvas;

class SmartPDFPage : public std::enable_shared_from_this<SmartPDFPage> {
 public:
  // An empty page of its own one-page document, US Letter as a new page of the platform.
  static std::shared_ptr<SmartPDFPage> create();
  // The engine page of a page of the PDF layer.
  static std::shared_ptr<SmartPDFPage> wrapping(PdfPage page);
  // A page of its own one-page document that shows the image over a media box of the
  // image's point size. None for an image without bitmap or without a positive point size.
  static std::shared_ptr<SmartPDFPage> fromImage(const SmartImage& image);
  // The same, embedding the image's PNG or JPEG encoding as it is (the zlib data of a PNG,
  // a JPEG file whole), so the page holds the bytes that were measured. An encoding that a
  // PDF cannot take over (a palette or alpha PNG, a CMYK JPEG) is replaced by the pixels.
  static std::shared_ptr<SmartPDFPage> fromImage(const SmartImage& image, const QByteArray& encoded);

  SmartPDFPage(const SmartPDFPage&) = delete;
  SmartPDFPage& operator=(const SmartPDFPage&) = delete;

  // Draws the text layer visibly; switched on while drawing when the user default "debug"
  // is true, never switched off by the page itself.
  bool debug() const { return debug_; }
  void setDebug(bool debug) { debug_ = debug; }
  // Degrees by which the found words stand turned relative to the page.
  int textRotation() const { return textRotation_; }
  void setTextRotation(int degrees) { textRotation_ = degrees; }
  // The words to draw as invisible text; none draws nothing.
  const std::optional<SmartFoundPage>& foundPage() const { return foundPage_; }
  void setFoundPage(std::optional<SmartFoundPage> page) { foundPage_ = std::move(page); }

  // A handle: edits through it change this page. An engine page lives in one document at
  // a time: inserting it into a SmartPDFDocument moves it there, removing it moves it to a
  // one-page document of its own, so the page stays usable (and the same object) outside.
  PdfPage pdfPage() const { return page_; }

  // A copy in a document of its own: the page object is copied (content, rotation,
  // annotations), then debug, textRotation and foundPage. The copy is not made from the
  // written page, which would carry the text layer in its content and, through foundPage,
  // draw it a second time. When the copy fails, logs "Problems cloning page" (trace) and
  // answers this page.
  std::shared_ptr<SmartPDFPage> clone();

  // The media box as shown, fitted into size (points) with one pixel per point. The
  // backing scale is the primary screen's (1 without one); the thumbnail is rendered at
  // size / scale points with scale pixels per point, which the result then counts as
  // points.
  SmartImage thumbnail72DPI(QSizeF size, std::optional<double> backingScale = std::nullopt) const;

  // Called for this page when its document is written, over the page's own content: the
  // text layer, turned by textRotation about the page's centre (scaled to the turned
  // extent for every angle but half turns). Reads the user default "debug" every time.
  void draw(PdfCanvas& canvas);
  // The found words as invisible text in the page's default space (text layer module).
  void drawInvisibleText(PdfCanvas& canvas) const;

 private:
  friend class SmartPDFDocument;
  explicit SmartPDFPage(PdfPage page) : page_(std::move(page)) {}

  bool debug_ = false;
  int textRotation_ = 0;
  std::optional<SmartFoundPage> foundPage_;
  PdfPage page_;
};

}  // namespace qd

#endif  // QUILLDESK_PDF_SMART_PDF_PAGE_H_
