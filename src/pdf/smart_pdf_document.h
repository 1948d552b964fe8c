// SmartPDFDocument: the engine's PDF document. A document of the PDF layer whose pages are
// engine pages (SmartPDFPage), with free-form values of the caller (userInfo) and the four
// text attributes of the document information (author, creator, producer, title) as plain
// text. The page manager owns one per edited PDF; imports and the feature-script interface
// open PDF bytes with it.
//
// Thread rule: the PDF layer locks the document for each operation; the page list and
// userInfo are not guarded, so one thread at a time uses the engine document.

#ifndef QUILLDESK_PDF_SMART_PDF_DOCUMENT_H_
#define QUILLDESK_PDF_SMART_PDF_DOCUMENT_H_

#include "pdf/found_content.h"
#include "pdf/smart_pdf_page.h"
#include "platform/kit/value.h"
#include "platform/pdfkit/pdf_document.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

class SmartPDFDocument {
 public:
  // An empty document: no pages, empty userInfo.
  SmartPDFDocument();
  // None when the bytes or the file are no readable PDF (the reason in *error).
  static std::unique_ptr<SmartPDFDocument> fromData(const QByteArray& data, PdfError* error = nullptr);
  static std::unique_ptr<SmartPDFDocument> fromFile(const QString& path, PdfError* error = nullptr);

  SmartPDFDocument(const SmartPDFDocument&) = delete;
  SmartPDFDocument& operator=(const SmartPDFDocument&) = delete;

  // The caller's values; empty from creation on. The page manager keeps "sidecar" here.
  ValueObject& userInfo() { return userInfo_; }
  const ValueObject& userInfo() const { return userInfo_; }

  int pageCount() const { return static_cast<int>(pages_.size()); }
  // None out of range.
  std::shared_ptr<SmartPDFPage> page(int index) const;
  const std::vector<std::shared_ptr<SmartPDFPage>>& pages() const { return pages_; }
  // The position of the page object; -1 when it is not a page of this document.
  int indexOf(const SmartPDFPage* page) const;

  // Moves the engine page into this document before the index (0 to the page count): its
  // PDF page is copied in and the engine page refers to the copy from then on, keeping
  // its found words. False, changing nothing, for an index out of range, a page that is
  // already in this document or a page that cannot be copied. A page taken from another
  // SmartPDFDocument is no longer that document's to use.
  bool insertPage(const std::shared_ptr<SmartPDFPage>& page, int index);
  // Takes the page at the index out of this document and answers it, moved into a
  // one-page document of its own; none for an index out of range.
  std::shared_ptr<SmartPDFPage> removePage(int index);

  // "" when the document has no such attribute or it is no text.
  QString author() const { return attribute("/Author"); }
  QString creator() const { return attribute("/Creator"); }
  QString producer() const { return attribute("/Producer"); }
  QString title() const { return attribute("/Title"); }
  // Stores the text ("" too) and keeps every other attribute, also foreign ones.
  void setAuthor(const QString& text) { setAttribute("/Author", text); }
  void setCreator(const QString& text) { setAttribute("/Creator", text); }
  void setProducer(const QString& text) { setAttribute("/Producer", text); }
  void setTitle(const QString& text) { setAttribute("/Title", text); }

  // The document as PDF bytes, every page drawing its text layer; none when it cannot be
  // written.
  std::optional<QByteArray> dataRepresentation(PdfError* error = nullptr) const;

  // The words of the first pages (at most maxPages, which must not be negative) as found
  // content, with author, creator and source "pdf". Always from the pages' PDF text, never
  // from the words a page carries for its text layer.
  SmartFoundDocument foundDocument(int maxPages) const;
  // The same with the words as the pages are shown (see smartDisplayedPage).
  SmartFoundDocument displayedFoundDocument(int maxPages) const;

  // The document of the PDF layer. Edit its pages through this class, which keeps the
  // engine pages in step.
  const std::shared_ptr<PdfDocument>& pdfDocument() const { return pdf_; }

 private:
  explicit SmartPDFDocument(std::shared_ptr<PdfDocument> pdf);
  SmartFoundDocument foundDocumentOf(int maxPages, SmartFoundPage (*pageWords)(const PdfPage&)) const;
  QString attribute(const char* key) const;
  void setAttribute(const char* key, const QString& text);

  std::shared_ptr<PdfDocument> pdf_;
  std::vector<std::shared_ptr<SmartPDFPage>> pages_;  // in the PDF's page order
  ValueObject userInfo_;
};

}  // namespace qd

#endif  // QUILLDESK_PDF_SMART_PDF_DOCUMENT_H_
