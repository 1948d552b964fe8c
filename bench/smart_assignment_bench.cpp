// The contact guess that every import makes, and the category choice and hand-on of an
// assignment, at library scale: 100 000 documents from 2 000 senders, each sender filed
// under its own contact and two categories, and one large supplier with 20 000 documents.

#include "model/document_schema.h"
#include "model/smart_assignment.h"
#include "model/vx_classifier.h"
#include "platform/store/context_operations.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace qd {
namespace {

constexpr int kDocuments = 100000;
constexpr int kSenders = 2000;
constexpr int kLargeSenderDocuments = 20000;

// Sender 0 is the large supplier; the others share the remaining documents evenly.
int senderOf(int document) {
  return document < kLargeSenderDocuments ? 0 : 1 + document % (kSenders - 1);
}
QString letters(int n) {
  QString text;
  for (int i = 0; i < 4; ++i, n /= 26) text += QChar(u'a' + n % 26);
  return text;
}
QString content(int sender) {
  return QString("Sender%1 Trading Ltd\nHarbour Road Bristol\nInvoice\nTotal 12.00").arg(letters(sender));
}
QString contactUid(int sender) { return QString("contact%1").arg(sender, 19, 10, QChar('0')); }
QString categoryUid(int n) { return QString("category%1").arg(n, 18, 10, QChar('0')); }

ObjectContext& library() {
  static QTemporaryDir dir;
  static std::unique_ptr<ObjectContext> context = [] {
    const QString path = dir.filePath("Library.sqlite");
    {
      auto writer = createManagedObjectContext(path);
      for (int i = 0; i < kDocuments; ++i) {
        const int sender = senderOf(i);
        auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*writer);
        // Filed documents are compared by their stored fingerprint only.
        document->setValue("metaData", VXClassifier::tokenStringForContent(content(sender)));
        document->setValue("contact", contactUid(sender));
        document->setValue("category", categoryUid(sender * 2 + (i % 3 == 0)));
        if (i % 5000 == 4999) qySaveAndHandleError(*writer);
      }
      qySaveAndHandleError(*writer);
    }
    return createManagedObjectContext(path);
  }();
  return *context;
}

// A new document of the sender, as the import has it when it guesses.
std::shared_ptr<DocumentSchema> newDocument(ObjectContext& moc, int sender) {
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc);
  document->setValue("content", content(sender));
  return document;
}

// Argument: the sender; 7 has 40 earlier documents, 0 is the large supplier.
void guessContact(benchmark::State& state) {
  ObjectContext& moc = library();
  const int sender = static_cast<int>(state.range(0));
  auto document = newDocument(moc, sender);
  for (auto _ : state) benchmark::DoNotOptimize(qyGuessContact(*document));
  if (qyGuessContact(*document) != contactUid(sender)) state.SkipWithError("wrong guess");
}
BENCHMARK(guessContact)->Arg(7)->Arg(0)->Unit(benchmark::kMicrosecond);

// What the import does per document: the guess, then the contact with its usual category.
void guessAndAssignWithCategory(benchmark::State& state) {
  ObjectContext& moc = library();
  auto document = newDocument(moc, 7);
  for (auto _ : state) qyAssignSmartContactWithUid(*document, qyGuessContact(*document), false, true);
  if (document->text("category") != categoryUid(14)) state.SkipWithError("wrong category");
}
BENCHMARK(guessAndAssignWithCategory)->Unit(benchmark::kMicrosecond);

// A drop on a contact node: the category choice and the search for unassigned candidates.
void assignHandingOnToCandidates(benchmark::State& state) {
  ObjectContext& moc = library();
  auto document = newDocument(moc, 0);
  for (auto _ : state) qyAssignSmartContactWithUid(*document, contactUid(0), true, true);
}
BENCHMARK(assignHandingOnToCandidates)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qd
