/*
 * Opens converted packages with the application's own library class and checks that the old
 * records arrive in its local store. openConverted runs the conversion, reads the new package and
 * handles events until the first sync round is over. The tests then fetch records by uid and
 * compare their typed values, or ask for export file names. They have to close the library they
 * were given.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

#include "library/library_sync_engine.h"
#include "library/migration/library_migration.h"
#include "library/vx_ledra_library.h"
#include "library/window/library_window_document.h"
#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/export_file_names.h"
#include "model/tax_details.h"
#include "model/schema_classes.h"
#include "platform/kit/notification_center.h"
#include "platform/store/context_operations.h"
#include "sample_old_library.h"

namespace qd::testing {
namespace {

// Null when the fetch fails, when nothing matches and also when several records share the uid, so
// a duplicate fails the test just like a missing record.
std::shared_ptr<BaseSchema> recordWithUid(ObjectContext& moc, const QString& entity, const QString& uid) {
  FetchRequest request(entity);
  request.predicate = Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid);
  const auto found = qyFetchRequest(moc, request);
  return found && found->size() == 1 ? std::dynamic_pointer_cast<BaseSchema>(found->front()) : nullptr;
}

// The sample old library converted and opened, after its first sync round; null (with a
// failure) when that round does not finish.
std::shared_ptr<VXLedraLibrary> openConverted(const SampleOldLibrary& sample) {
  const QUrl destination = QUrl::fromLocalFile(sample.fixture.folder() + QStringLiteral("/New.quilldesk/"));
  // An expectation and not an assertion, because GoogleTest's ASSERT macros can't be used in a
  // function that returns a value.
  EXPECT_EQ(migrateLibraryToNG(sample.fixture.url(), destination), std::nullopt);

  installLibrarySyncEngine();
  bool finished = false;
  // Registered before read, so that the end of the first round can't be missed. Delivery on the
  // main thread lets the lambda set a plain bool that the loop below reads without a lock.
  const auto observerId = NotificationCenter::defaultCenter().addObserver(
      kLibraryDidFinishFirstSyncNotification, nullptr, [&](const Notification&) { finished = true; },
      NotificationCenter::Delivery::MainThread);
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
  EXPECT_EQ(library->read(destination), std::nullopt);
  setLibrarySyncObserverFactory(nullptr);
  // No event loop runs in a test, so the loop below handles events itself, up to 10 ms at a time,
  // and gives up after 20 seconds.
  const QDeadlineTimer deadline(20000);
  while (!finished && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // The lambda refers to the local variable finished, so it must be gone before this function
  // returns.
  NotificationCenter::defaultCenter().removeObserver(observerId);
  EXPECT_TRUE(finished);
  if (finished) return library;
  // Closed here on a timeout, because the caller gets only null and could not do it.
  library->close();
  return nullptr;
}

// The converted package opens like any library: its first sync round builds the local store
// from the one transaction file, and the assets are where the records say.
TEST(MigrationOpenTest, TheConvertedLibraryOpensWithTheOldRecords) {
  SampleOldLibrary sample;
  const std::shared_ptr<VXLedraLibrary> library = openConverted(sample);
  ASSERT_NE(library, nullptr);

  ObjectContext& moc = *library->moc();
  // 3 + 2 + 2 + 2 are the nine records of the transaction file, each now in its own entity.
  EXPECT_EQ(qyCount(moc, QString(DocumentSchema::kEntityName), std::nullopt), 3);
  EXPECT_EQ(qyCount(moc, QString(ContactSchema::kEntityName), std::nullopt), 2);
  EXPECT_EQ(qyCount(moc, QString(CategorySchema::kEntityName), std::nullopt), 2);
  EXPECT_EQ(qyCount(moc, QString(TagSchema::kEntityName), std::nullopt), 2);

  // The cast gives null both for a record not found and for one of another class, so a single
  // check covers the two.
  const auto invoice = std::dynamic_pointer_cast<DocumentSchema>(
      recordWithUid(moc, DocumentSchema::kEntityName, SampleOldLibrary::kInvoiceUid));
  ASSERT_NE(invoice, nullptr);
  EXPECT_EQ(invoice->title(), QStringLiteral("Toner"));
  EXPECT_EQ(invoice->decimal(QStringLiteral("gross")), Decimal(119));
  // The change record holds true for this rate; in the store it has to read as the number 1 again.
  EXPECT_EQ(invoice->decimal(QStringLiteral("exchangeRate")), Decimal(1));
  EXPECT_TRUE(invoice->flag(QStringLiteral("star")));
  EXPECT_EQ(invoice->text(QStringLiteral("contact")), SampleOldLibrary::kSenderUid);
  EXPECT_EQ(invoice->text(QStringLiteral("category")), SampleOldLibrary::kCategoryUid);
  EXPECT_EQ(qyTagsUIDList(*invoice), (QStringList{SampleOldLibrary::kTagA, SampleOldLibrary::kTagB}));
  // One entry for each rate, 19 and 5.5: the two old values at 19 percent have become one.
  EXPECT_EQ(qyTaxDetailsObject(*invoice).size(), 2u);
  const std::optional<QUrl> file = library->fileUrlForAssetUrl(invoice->text(QStringLiteral("asset")).value_or(QString()));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(QFileInfo(file->toLocalFile()).size(), sample.invoicePdf.size());

  const auto archived = recordWithUid(moc, DocumentSchema::kEntityName, SampleOldLibrary::kNoteUid);
  ASSERT_NE(archived, nullptr);
  // The record's hide value of true is what the opened library reports as archived.
  EXPECT_TRUE(archived->isArchived());
  library->close();
}

// The old export template, kept as the older version archived it, names the exports of the
// converted library: the invoice's date, its sender and the template's literal.
TEST(MigrationOpenTest, TheOldExportTemplateNamesTheExports) {
  SampleOldLibrary sample;
  const std::shared_ptr<VXLedraLibrary> library = openConverted(sample);
  ASSERT_NE(library, nullptr);
  // The conversion copies the settings file unchanged, so the archived template has to become text
  // when the library is opened.
  EXPECT_TRUE(library->settingsSynced()->primitiveValue("sTemplateExport").isString());
  const auto invoice = std::dynamic_pointer_cast<DocumentSchema>(
      recordWithUid(*library->moc(), DocumentSchema::kEntityName, SampleOldLibrary::kInvoiceUid));
  ASSERT_NE(invoice, nullptr);
  // The stored day 20230310 appears as 2023-03-10, followed by the sender's title and the fixed
  // word from the template.
  EXPECT_EQ(promisedFileNameTorso(*invoice), QStringLiteral("2023-03-10 Printer Shop invoice"));
  EXPECT_EQ(promisedFileName(*invoice), QStringLiteral("2023-03-10 Printer Shop invoice.pdf"));
  library->close();
}

}  // namespace
}  // namespace qd::testing
