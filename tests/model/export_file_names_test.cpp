// Export file names of documents from the library's export template, unique within one
// export, and never leaving the export folder.

#include "model/export_file_names.h"
#include "model/record_lookup.h"
#include "model/tokens/ledra_data.h"
#include "model/tokens/standard_tokens.h"
#include "model_fixture.h"
#include "platform/kit/dates.h"

namespace qd {
namespace {

class ExportFileNamesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The default for these tests is a template of the title alone, so a file name is the title
    // plus its extension unless a test sets another one.
    useTemplate({makeStandardToken(QStringLiteral("Title"))});
  }
  // Stores the template as the library keeps it, in serialised form, so the names are made by way
  // of reading it back.
  void useTemplate(const Template& elements) {
    library_->settingsSynced()->setValue(QStringLiteral("sTemplateExport"), Value(serializeTemplate(elements)));
  }
  std::shared_ptr<DocumentSchema> document(const QString& title) {
    auto made = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    made->setValue("title", Value(title));
    return made;
  }
};

// An extension already in the title is dropped and .pdf is added, so ACME.PDF does not become
// ACME.PDF.pdf. The slash in the template makes a folder, which the flag true leaves out of the
// unique names and false keeps.
TEST_F(ExportFileNamesTest, TheExtensionIsDroppedInAnyCase) {
  useTemplate({QStringLiteral("Invoice/"), makeStandardToken(QStringLiteral("Title"))});
  auto acme = document(QStringLiteral("ACME.PDF"));
  EXPECT_EQ(promisedFileNameTorso(*acme), "Invoice/ACME");
  EXPECT_EQ(promisedFileName(*acme), "Invoice/ACME.pdf");
  EXPECT_EQ(acme->value("promisedFileName"), Value("Invoice/ACME.pdf"));
  EXPECT_EQ(uniquePromisedFileNamesForDocumentEntities({acme}, true), QStringList{"ACME.pdf"});
  EXPECT_EQ(uniquePromisedFileNamesForDocumentEntities({acme}, false), QStringList{"Invoice/ACME.pdf"});
}

// The first of several equal names stays bare and later ones count up from 1 in the order given.
// Case matters when names are compared: Scan takes no number and does not disturb the count, so
// the third scan becomes scan 2.
TEST_F(ExportFileNamesTest, NamesOfOneExportAreNumberedInOrder) {
  auto first = document(QStringLiteral("scan"));
  auto second = document(QStringLiteral("scan"));
  auto third = document(QStringLiteral("scan"));
  auto upper = document(QStringLiteral("Scan"));
  EXPECT_EQ(uniquePromisedFileNamesForDocumentEntities({first, second, upper, third}, false),
            (QStringList{"scan.pdf", "scan 1.pdf", "Scan.pdf", "scan 2.pdf"}));
  EXPECT_EQ(promisedFileName(*second), "scan 1.pdf");
  second->setValue("title", Value("renamed"));
  EXPECT_EQ(promisedFileName(*second), "scan 1.pdf") << "kept until the next export";
  // An export replaces the names kept from the one before, even for documents it does not contain:
  // second now follows its new title, and third, being alone, loses its number.
  uniquePromisedFileNamesForDocumentEntities({third}, false);
  EXPECT_EQ(promisedFileName(*second), "renamed.pdf");
  EXPECT_EQ(promisedFileName(*third), "scan.pdf");
}

// The fallback covers three cases: a template that renders to nothing, no template at all, and a
// closed library that has no settings to read.
TEST_F(ExportFileNamesTest, WithoutTemplateOrTextTheNameIsLedraExport) {
  auto untitled = document(QString());
  EXPECT_EQ(promisedFileName(*untitled), "ledra-export.pdf");
  library_->settingsSynced()->setValue(QStringLiteral("sTemplateExport"), Value());
  EXPECT_EQ(promisedFileName(*document(QStringLiteral("x"))), "ledra-export.pdf");
  library_->close();
  EXPECT_EQ(promisedFileName(*untitled), "ledra-export.pdf");
}

TEST_F(ExportFileNamesTest, TheDefaultTemplateFilesByCategory) {
  useTemplate(defaultTemplate(QStringLiteral("sTemplateExport")));
  auto invoice = document(QStringLiteral("ignored"));
  invoice->setValue("category", Value(insertRecord<CategorySchema>(std::nullopt, QStringLiteral("Travel"), moc())->uid()));
  // A slash inside a value must not open a folder, so it turns into a hyphen, unlike the slash
  // that is part of the template.
  invoice->setValue("contact", Value(insertRecord<ContactSchema>(std::nullopt, QStringLiteral("Rail/Co"), moc())->uid()));
  invoice->setValue("date", Value(dateWithYear(2024, 5, 17)));
  EXPECT_EQ(promisedFileName(*invoice), QStringLiteral("Travel/2024-05-17-Rail-Co-%1.pdf").arg(invoice->uid().right(6)));
}

// The rendered path is checked part by part. A part that is just one or two dots has its dots
// replaced by hyphens, so ../ and x give --/x. Empty parts vanish, which removes a leading slash
// and doubled ones. A tab becomes a space, another control character a hyphen, and a name that
// merely begins with dots is kept.
TEST_F(ExportFileNamesTest, RenderedNamesNeverLeaveTheExportFolder) {
  const struct {
    const char* literal;
    const char* title;
    const char* torso;
  } cases[] = {
      {"", "..", "--"},
      {"/", "abs", "abs"},
      {"/etc/", "passwd", "etc/passwd"},
      {"../", "x", "--/x"},
      {"a/../../", "x", "a/--/--/x"},
      {"./", ".", "-/-"},
      {"a//", "b", "a/b"},
      {"", "tab\there\x01", "tab here-"},
      {"", "...hidden", "...hidden"},
  };
  for (const auto& c : cases) {
    useTemplate({QString::fromLatin1(c.literal), makeStandardToken(QStringLiteral("Title"))});
    EXPECT_EQ(promisedFileNameTorso(*document(QString::fromLatin1(c.title))), QString::fromLatin1(c.torso))
        << c.literal << c.title;
  }
}

TEST_F(ExportFileNamesTest, LongTitlesAreCutToNamesTheFileSystemAccepts) {
  // "€" takes three bytes and "😀" four, so the cut must fall on whole characters.
  for (const QString& unit : {QStringLiteral("a"), QStringLiteral("€"), QStringLiteral("😀")}) {
    // 300 units make 300, 900 and 1200 bytes in UTF-8, so all three names have to be cut.
    const QString name = promisedFileName(*document(unit.repeated(300)));
    EXPECT_LE(name.toUtf8().size(), 255) << unit.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".pdf"))) << name.toStdString();
    // A lower bound, so that the cut cannot pass by throwing away far more than needed.
    EXPECT_TRUE(name.chopped(4).toUtf8().size() > 190) << unit.toStdString();
    // The name without .pdf must consist of whole units. The emoji takes two UTF-16 units in a
    // QString, so half of one left at the end would make the two sides differ.
    EXPECT_EQ(name.chopped(4), unit.repeated(name.chopped(4).size() / unit.size())) << unit.toStdString();
  }
}

}  // namespace
}  // namespace qd
