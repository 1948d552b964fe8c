// A larger recognition corpus made from seeds: till receipts scanned badly and read by the
// real OCR, and text invoices in German, English and French, each with the values a person
// reads from it. Measured field by field rather than required exactly.

#ifndef QUILLDESK_TESTS_FEATURES_GENERATED_CORPUS_H_
#define QUILLDESK_TESTS_FEATURES_GENERATED_CORPUS_H_

#include "corpus.h"
#include "receipt_scan.h"

#include <string>
#include <vector>

namespace qd::test {

enum class DocumentKind { ReceiptImage, TextInvoice };

struct GeneratedDocument {
  std::string name;
  DocumentKind kind;
  QStringList receiptLines;  // receipts
  ReceiptFont font = ReceiptFont::Monospace;
  ScanFlaws flaws;
  QString invoiceMarkup;  // invoices, as corpusPdf draws it
  int rotate = 0;         // the invoice pages' /Rotate
  ExpectedFeatures expected;
  LibraryConfig config;
};

std::vector<GeneratedDocument> generatedCorpus();

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_FEATURES_GENERATED_CORPUS_H_
