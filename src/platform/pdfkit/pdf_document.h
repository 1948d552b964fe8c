// PdfDocument: the PDF layer's document, over two engines. qpdf holds the structure
// (pages, attributes, writing); poppler renders and reads the text layer. The poppler
// side is loaded from the document's bytes and reloaded from freshly written bytes after
// any edit, so both always describe the same document.
//
// Thread rule: every operation, also those of its pages, locks the document, so no qpdf
// or poppler object is ever used by two threads at once. Operations on different
// documents run in parallel.
//
// Documents are shared: pages (PdfPage) keep their document alive.

#ifndef QUILLDESK_PLATFORM_PDFKIT_PDF_DOCUMENT_H_
#define QUILLDESK_PLATFORM_PDFKIT_PDF_DOCUMENT_H_

#include "platform/pdfkit/pdf_error.h"
#include "platform/pdfkit/pdf_image.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPDFObjectHandle;

namespace qd {

class PdfCanvas;
class PdfPage;

class PdfDocument : public std::enable_shared_from_this<PdfDocument> {
 public:
  // Documents with more pages are refused: no document of the system comes near it, and a
  // page tree that claims more is a bomb rather than a document.
  static constexpr int kMaxPageCount = 100000;

  // An empty document without pages.
  static std::shared_ptr<PdfDocument> create();
  // None, with the reason in *error, when the bytes are no readable PDF. Damage that qpdf
  // can repair (a broken cross-reference table, a truncated tail) is repaired and logged.
  static std::shared_ptr<PdfDocument> open(const QByteArray& data, PdfError* error = nullptr);
  static std::shared_ptr<PdfDocument> openFile(const QString& path, PdfError* error = nullptr);

  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;
  ~PdfDocument();

  int pageCount() const;
  // An invalid page when the index is out of range.
  PdfPage page(int index);
  std::vector<PdfPage> pages();

  // The text under a key of the document information dictionary ("/Author", "/Title");
  // none when there is no dictionary, no such key or a value that is not text.
  std::optional<QString> infoText(const QByteArray& key) const;
  // Stores the text under the key; all other keys keep their values. Creates the
  // dictionary when there is none.
  void setInfoText(const QByteArray& key, const QString& text);

  // Copies a page of any document, this one included, with everything it refers to and
  // inserts the copy before the index (at the end when the index is past it). Answers the
  // copy; an invalid page when the source page is no longer in its document or the copy
  // failed. A page is copied in its state at its first copy into this document: qpdf
  // remembers what it copied from each source.
  PdfPage insertCopyOfPage(const PdfPage& page, int index);
  // A new page without content, of the size in points, before the index (at the end when
  // the index is past it).
  PdfPage insertBlankPage(double width, double height, int index);
  // A new page of the size in points that shows the image over its whole media box, before
  // the index (at the end when the index is past it). An invalid page for an image without
  // pixels or data, or for a size that is not positive.
  PdfPage insertImagePage(const PdfImageData& image, double width, double height, int index);
  // False when there is no such page.
  bool removePage(int index);

  // Called for every page while writing; what it draws goes into the written bytes only,
  // the document itself stays as it was.
  using Overlay = std::function<void(const PdfPage& page, PdfCanvas& canvas)>;
  // The document as PDF bytes; none, with the reason in *error, when it cannot be written.
  std::optional<QByteArray> write(const Overlay& overlay = {}, PdfError* error = nullptr);

  // Internal state, shared with the page's operations (pdf_document_p.h).
  struct Members;

 private:
  friend class PdfPage;
  PdfPage insertObject(QPDFObjectHandle& page, int index);
  explicit PdfDocument(std::unique_ptr<Members> members);
  std::unique_ptr<Members> m_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_PDFKIT_PDF_DOCUMENT_H_
