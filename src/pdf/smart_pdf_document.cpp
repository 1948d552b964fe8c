#include "pdf/smart_pdf_document.h"

#include "pdf/page_words.h"

namespace qd {

SmartPDFDocument::SmartPDFDocument() : SmartPDFDocument(PdfDocument::create()) {}

SmartPDFDocument::SmartPDFDocument(std::shared_ptr<PdfDocument> pdf) : pdf_(std::move(pdf)) {
  for (PdfPage& page : pdf_->pages()) pages_.push_back(SmartPDFPage::wrapping(std::move(page)));
}

std::unique_ptr<SmartPDFDocument> SmartPDFDocument::fromData(const QByteArray& data, PdfError* error) {
  std::shared_ptr<PdfDocument> pdf = PdfDocument::open(data, error);
  if (!pdf) return nullptr;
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

QString SmartPDFDocument::attribute(const char* key) const { return pdf_->infoText(key).value_or(QString()); }

void SmartPDFDocument::setAttribute(const char* key, const QString& text) { pdf_->setInfoText(key, text); }

std::optional<QByteArray> SmartPDFDocument::dataRepresentation(PdfError* error) const {
  return pdf_->write(
      [this](const PdfPage& page, PdfCanvas& canvas) {
        if (std::shared_ptr<SmartPDFPage> engine = this->page(page.index())) engine->draw(canvas);
      },
      error);
}

SmartFoundDocument SmartPDFDocument::foundDocument(int maxPages) const {
  SmartFoundDocument found;
  found.author = author();
  found.creator = creator();
  found.source = QStringLiteral("pdf");
  found.pages.emplace();
  for (int i = 0; i < std::min(maxPages, pageCount()); ++i) {
    found.pages->push_back(smartFoundPage(pages_[static_cast<size_t>(i)]->pdfPage()));
  }
  return found;
}

}  // namespace qd
