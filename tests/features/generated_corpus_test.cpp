// The generated corpus through the whole import path: receipt scans through the real OCR
// into PDFs with a text layer, text invoices as drawn; then the feature script. Prints the
// share of right values per field and document kind, and every miss, so that a change
// that helps one field and hurts another shows.

#include "generated_corpus.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>
#include <iomanip>
#include <iostream>

#include "corpus_fields.h"
#include "import/ocr/image_to_pdf.h"

namespace qd::test {

namespace {

const char* const kFields[] = {"date", "gross", "tax", "rates", "currency", "credit"};

struct Prepared {
  const GeneratedDocument* document;
  QByteArray bytes;  // a JPEG scan or a PDF
};

QJsonObject recognised(const Prepared& prepared) {
  QByteArray pdf = prepared.bytes;
  if (prepared.document->kind == DocumentKind::ReceiptImage) {
    pdf = convertToPDF(prepared.bytes, QStringLiteral("image/jpeg")).value_or(QByteArray());
  }
  return parseFeatures(pdf, prepared.document->config)["info"].toObject();
}

// Drawing needs the main thread (fonts, PDF writer); recognition runs on a pool of its own,
// since the OCR spreads its pages over the global one, while the main thread serves what
// the import hands to it.
std::vector<QJsonObject> recogniseAll(const std::vector<GeneratedDocument>& corpus) {
  std::vector<Prepared> prepared;
  for (const GeneratedDocument& document : corpus) {
    prepared.push_back({&document, document.kind == DocumentKind::ReceiptImage
                                       ? scannedReceipt(document.receiptLines, document.font, document.flaws)
                                       : corpusPdf(document.invoiceMarkup, PaperLayout::Letter, document.rotate)});
  }
  QThreadPool pool;
  pool.setMaxThreadCount(6);
  QFutureWatcher<QJsonObject> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcher<QJsonObject>::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(QtConcurrent::mapped(&pool, prepared, recognised));
  if (!watcher.isFinished()) loop.exec();
  const QList<QJsonObject> results = watcher.future().results();
  return {results.begin(), results.end()};
}

struct Tally {
  int documents = 0;
  std::map<std::string, int> right;
};

double share(const Tally& tally, const char* field) {
  return tally.documents ? 100.0 * tally.right.at(field) / tally.documents : 0;
}

void print(const char* title, const Tally& tally) {
  std::cout << title << " (" << tally.documents << "):";
  for (const char* field : kFields) {
    std::cout << "  " << field << " " << std::fixed << std::setprecision(1) << share(tally, field) << " %";
  }
  std::cout << "\n";
}

TEST(GeneratedCorpus, AccuracyPerFieldAndKind) {
  const std::vector<GeneratedDocument> corpus = generatedCorpus();
  ASSERT_GE(corpus.size(), 150u);
  const std::vector<QJsonObject> answers = recogniseAll(corpus);
  ASSERT_EQ(answers.size(), corpus.size());
  std::map<DocumentKind, Tally> byKind;
  Tally all;
  for (size_t i = 0; i < corpus.size(); ++i) {
    const FieldTexts found = recognisedTexts(answers[i]);
    const FieldTexts expected = expectedTexts(corpus[i].expected);
    Tally& kind = byKind[corpus[i].kind];
    ++kind.documents;
    ++all.documents;
    for (const char* field : kFields) {
      const bool right = found.fields.at(field) == expected.fields.at(field);
      kind.right[field] += right;
      all.right[field] += right;
      if (!right) {
        std::cout << "miss " << corpus[i].name << " " << field << ": expected " << expected.fields.at(field)
                  << ", found " << found.fields.at(field) << "\n";
      }
    }
  }
  print("receipt images", byKind[DocumentKind::ReceiptImage]);
  print("text invoices", byKind[DocumentKind::TextInvoice]);
  print("whole corpus", all);
  // What recognition must reach on the whole corpus, OCR misreadings included.
  const std::map<std::string, double> floors = {
      {"date", 95}, {"gross", 92}, {"tax", 90}, {"rates", 90}, {"currency", 97}};
  for (const auto& [field, floor] : floors) EXPECT_GE(share(all, field.c_str()), floor) << field;
}

}  // namespace

}  // namespace qd::test
