// Document JSON through the import: JSON files in a batch, the scripting command's JSON,
// duplicates by id, and input that is no JSON.

#include "import_library_fixture.h"

#include "foundation/json.h"
#include "import/commands/scripting_commands.h"
#include "model/record_lookup.h"

namespace qd::test {
namespace {

class JSONImportTest : public ImportLibraryTest {
 protected:
  std::shared_ptr<DocumentSchema> byUid(const QString& uid) { return fetchRecord<DocumentSchema>(uid, library_->moc()); }
};

const QByteArray kTwoDocuments = R"([
  {"id": "json-doc-1", "title": "Paper", "amountsOriginal": {"currency": "EUR", "gross": "11.90"},
   "contact": {"title": "ACME"}, "tags": [{"title": "Q1"}]},
  [{"id": "json-doc-2", "title": "Toner", "isConfirmed": true}]
])";

TEST_F(JSONImportTest, AJsonFileImportsEachDocumentObjectWithItsId) {
  auto session = std::make_shared<VXImportSession>();
  ASSERT_TRUE(importAndWait({write(QStringLiteral("export.json"), kTwoDocuments)}, session));
  ASSERT_EQ(documents().size(), 2u);
  const auto paper = byUid(QStringLiteral("json-doc-1"));
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->title(), "Paper");
  EXPECT_EQ(paper->decimal(QStringLiteral("gross")), Decimal::fromString(u"11.9"));
  EXPECT_EQ(paper->qyContactTitle(), "ACME");
  EXPECT_EQ(paper->date(QStringLiteral("importGroupDate")), session->date());
  ASSERT_TRUE(byUid(QStringLiteral("json-doc-2")));
  EXPECT_TRUE(byUid(QStringLiteral("json-doc-2"))->flag(QStringLiteral("confirmed")));
  EXPECT_EQ(session->importCount(), 0) << "JSON imports are not counted";
  EXPECT_TRUE(alerts_.isEmpty());
}

TEST_F(JSONImportTest, AnObjectWhoseIdIsADocumentAlreadyImportsNothing) {
  ASSERT_TRUE(importAndWait({write(QStringLiteral("a.json"), kTwoDocuments)}));
  byUid(QStringLiteral("json-doc-1"))->setValue(QStringLiteral("title"), QStringLiteral("Edited"));
  ASSERT_TRUE(qySaveAndHandleError(*library_->moc()));
  ASSERT_TRUE(importAndWait({write(QStringLiteral("b.json"), kTwoDocuments)}));
  EXPECT_EQ(documents().size(), 2u);
  EXPECT_EQ(byUid(QStringLiteral("json-doc-1"))->title(), "Edited");
}

TEST_F(JSONImportTest, AFileThatIsNoJsonFailsClearlyAndStoresNothing) {
  auto session = std::make_shared<VXImportSession>();
  ASSERT_TRUE(importAndWait({write(QStringLiteral("broken.json"), R"([{"id": "x", "title": "cut off)")}, session));
  EXPECT_TRUE(documents().empty());
  ASSERT_EQ(session->errorMessages().size(), 1);
  EXPECT_TRUE(session->errorMessages().front().startsWith(QStringLiteral("broken.json: The file could not be read as JSON")))
      << session->errorMessages().front().toStdString();
  ASSERT_EQ(alerts_.size(), 1);
  EXPECT_TRUE(alerts_.front().contains(QStringLiteral("broken.json")));
}

TEST_F(JSONImportTest, AWatchedFolderIgnoresJsonFiles) {
  auto session = std::make_shared<VXImportSession>();
  session->setSourceID(ObjectId());
  importAndWait({write(QStringLiteral("export.json"), kTwoDocuments)}, session);
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(session->errorMessages().isEmpty());
}

TEST_F(JSONImportTest, ValuesThatAreNoDocumentObjectsQueueNothing) {
  import_->addImportWithJSON(Value(QStringLiteral("text")), nullptr);
  import_->addImportWithJSON(Value(ValueArray{Value(1), Value::null()}), nullptr);
  import_->importQueue().waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(documents().empty());
}

}  // namespace
}  // namespace qd::test
