/*
 * Checks the notice shown when an import ends: one imported document is named and can be opened
 * from the notice, while any other number is just counted. The tests pair a VXImportSession with
 * records inserted into the fixture's library, and importSummaryNotice brings the two together.
 */
#include "import/module/import_summary.h"

#include "import/module/vx_import_session.h"
#include "import_library_fixture.h"
#include "model/document_display_values.h"
#include "model/record_lookup.h"

namespace qd {
namespace {

class ImportSummaryTest : public test::ImportLibraryTest {
 protected:
  std::shared_ptr<DocumentSchema> insertDocument(const VXImportSession& session, const QString& uid) {
    auto document = insertRecord<DocumentSchema>(uid, QStringLiteral("Stadtwerke"), *library_->moc());
    // The session's date on the record is what ties the document to this batch.
    document->setValue(QStringLiteral("importGroupDate"), Value(session.date()));
    document->setValue(QStringLiteral("date"), Value(QDateTime(QDate(2024, 5, 15), QTime(12, 0))));
    return document;
  }
};

TEST_F(ImportSummaryTest, OneDocumentIsNamedAndClickingItHandsBackItsUid) {
  VXImportSession session;
  session.addImported();
  insertDocument(session, QStringLiteral("doc-1"));
  const ImportSummaryNotice notice = importSummaryNotice(session, *library_->moc());
  EXPECT_EQ(notice.title, QStringLiteral("Stadtwerke"));
  EXPECT_TRUE(notice.body.startsWith(
      dateString(*fetchRecord<DocumentSchema>(QStringLiteral("doc-1"), library_->moc())) + QStringLiteral(": ")));
  // The payload carries the record's uid, so a click can find the document again.
  EXPECT_EQ(notice.payload, (QVariantMap{{QStringLiteral("uid"), QStringLiteral("doc-1")}}));
}

TEST_F(ImportSummaryTest, SeveralOrNoDocumentsAreCounted) {
  VXImportSession session;
  // The session counts three while the library holds one record of the batch, so the 3 in the
  // title comes from the session's counter.
  for (int i = 0; i < 3; ++i) session.addImported();
  insertDocument(session, QStringLiteral("doc-a"));
  EXPECT_EQ(importSummaryNotice(session, *library_->moc()).title, QStringLiteral("3 documents imported"));

  QTest::qWait(5);        // a batch is known by its start time: a later one has nothing of the first
  VXImportSession empty;  // asked to notify, nothing came in
  const ImportSummaryNotice none = importSummaryNotice(empty, *library_->moc());
  EXPECT_EQ(none.title, QStringLiteral("0 documents imported"));
  EXPECT_TRUE(none.payload.isEmpty());
}

}  // namespace
}  // namespace qd
