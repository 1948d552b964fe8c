/*
 * Keeps two page lists in step: the pages of the PDF and the engine pages wrapping them, where one
 * index means the same page in both. Inserting and removing copy the PDF page first, point the
 * engine page at its copy, and then update the lists. Writing goes the other way, from a PDF page
 * through its index to the engine page that draws.
 */
#include "pdf/smart_pdf_document.h"

#include "foundation/logger.h"
#include "pdf/page_words.h"

namespace qd {

SmartPDFDocument::SmartPDFDocument() : SmartPDFDocument(PdfDocument::create()) {}

SmartPDFDocument::SmartPDFDocument(std::shared_ptr<PdfDocument> pdf) : pdf_(std::move(pdf)) {
  // Wrapping in the PDF's own order is what makes an index valid for both lists from the start.
  for (PdfPage& page : pdf_->pages()) pages_.push_back(SmartPDFPage::wrapping(std::move(page)));
}

std::unique_ptr<SmartPDFDocument> SmartPDFDocument::fromData(const QByteArray& data, PdfError* error) {
  std::shared_ptr<PdfDocument> pdf = PdfDocument::open(data, error);
  if (!pdf) return nullptr;
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<SmartPDFDocument>(new SmartPDFDocument(std::move(pdf)));
}

std::unique_ptr<SmartPDFDocument> SmartPDFDocument::fromFile(const QString& path, PdfError* error) {
  std::shared_ptr<PdfDocument> pdf = PdfDocument::openFile(path, error);
  if (!pdf) return nullptr;
  return std::unique_ptr<SmartPDFDocument>(new SmartPDFDocument(std::move(pdf)));
}

std::shared_ptr<SmartPDFPage> SmartPDFDocument::page(int index) const {
  if (index < 0 || index >= pageCount()) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

int SmartPDFDocument::indexOf(const SmartPDFPage* page) const {
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].get() == page) return static_cast<int>(i);
  }
  return -1;
}

bool SmartPDFDocument::insertPage(const std::shared_ptr<SmartPDFPage>& page, int index) {
  // An index equal to the page count appends. The search by identity keeps one engine page from
  // standing at two positions.
  if (!page || index < 0 || index > pageCount() || indexOf(page.get()) >= 0) return false;
  // Copied from wherever the page lives now; that place never gives the same page object
  // to this document twice, since the engine page refers to the copy afterwards (qpdf would
  // answer its first copy again, in its state of then).
  PdfPage copy = pdf_->insertCopyOfPage(page->page_, index);
  // Up to here neither the engine page nor the list has changed, so a failed copy leaves both as
  // they were.
  if (!copy.isValid()) return false;
  page->page_ = std::move(copy);
  pages_.insert(pages_.begin() + index, page);
  return true;
}

std::shared_ptr<SmartPDFPage> SmartPDFDocument::removePage(int index) {
  if (index < 0 || index >= pageCount()) return nullptr;
  std::shared_ptr<SmartPDFPage> page = pages_[static_cast<size_t>(index)];
  // The copy must be made before pdf_ drops the page, since page_ still refers to the page inside
  // pdf_.
  PdfPage own = PdfDocument::create()->insertCopyOfPage(page->page_, 0);
  if (own.isValid()) {
    page->page_ = std::move(own);
  } else {
    LumoLogger::log().warn(QStringLiteral("Cannot keep the removed page %1; it is empty from now on").arg(index));
    // The removal goes ahead even without a copy; the caller then gets an engine page whose PDF
    // page is not valid.
    page->page_ = {};
  }
  pdf_->removePage(index);
  pages_.erase(pages_.begin() + index);
  return page;
}

QString SmartPDFDocument::attribute(const char* key) const { return pdf_->infoText(key).value_or(QString()); }

void SmartPDFDocument::setAttribute(const char* key, const QString& text) { pdf_->setInfoText(key, text); }

std::optional<QByteArray> SmartPDFDocument::dataRepresentation(PdfError* error) const {
  return pdf_->write(
      [this](const PdfPage& page, PdfCanvas& canvas) {
        // A PDF page whose index has no engine page draws nothing here.
        if (std::shared_ptr<SmartPDFPage> engine = this->page(page.index())) engine->draw(canvas);
      },
      error);
}

SmartFoundDocument SmartPDFDocument::foundDocument(int maxPages) const {
  return foundDocumentOf(maxPages, smartFoundPage);
}

SmartFoundDocument SmartPDFDocument::displayedFoundDocument(int maxPages) const {
  return foundDocumentOf(maxPages, smartDisplayedPage);
}

SmartFoundDocument SmartPDFDocument::foundDocumentOf(int maxPages, SmartFoundPage (*pageWords)(const PdfPage&)) const {
  SmartFoundDocument found;
  found.author = author();
  found.creator = creator();
  found.source = QStringLiteral("pdf");
  // The list exists even when no page is read, so a document without pages gives an empty list
  // rather than an absent one.
  found.pages.emplace();
  // With maxPages 3, a document of 500 pages is read for its first 3 only, and one of 2 pages for
  // both.
  for (int i = 0; i < std::min(maxPages, pageCount()); ++i) {
    found.pages->push_back(pageWords(pages_[static_cast<size_t>(i)]->pdfPage()));
  }
  return found;
}

}  // namespace qd
