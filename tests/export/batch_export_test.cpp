/*
 * Runs BatchExport in-process on a small library and compares the result it reports with the files
 * on disk. Tests build documents, switch on outputs in the options and run the export into a
 * folder or, with the third argument true, a ZIP archive. The result lists files, errors and
 * skipped documents; a skipped document does not by itself make ok() false. Trash and temporary
 * files are found through environment variables, so ScopedEnv points these at temporary folders,
 * and they must be set before the run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "export/batch_export.h"
#include "export/export_switches.h"
#include "export_test_support.h"
#include "model/tokens/ledra_data.h"
#include "model/tokens/standard_tokens.h"
#include "platform/kit/atomic_file.h"

namespace qd::testing {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is read in the initialisers, before the body overwrites it. The name is kept as
  // a bare pointer and must outlive the object, as a string literal does. had_ is needed because
  // qgetenv() returns the same empty array for an unset variable and an empty one.
  ScopedEnv(const char* name, const QString& value) : name_(name), previous_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value.toUtf8());
  }
  // Puts the old value back, or removes a variable that was not set before. Nested scopes on one
  // name unwind properly because locals are destroyed in reverse order.
  ~ScopedEnv() { had_ ? qputenv(name_, previous_) : qunsetenv(name_); }

 private:
  const char* name_;
  QByteArray previous_;
  bool had_;
};

// Every file below folder, relative to it, sorted; with folders, empty ones end in "/".
QStringList filesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    // A folder with something in it is left out, as its contents already name it. An empty one is
    // listed as "name/", so a leftover temporary folder shows up in a comparison.
    if (info.isFile()) files << QDir(folder).relativeFilePath(info.filePath());
    else if (QDir(info.filePath()).isEmpty()) files << QDir(folder).relativeFilePath(info.filePath()) + '/';
  }
  // QDirIterator gives no fixed order, while the tests compare whole lists.
  files.sort();
  return files;
}

// Adds to the library fixture a home folder next to the exports, a choice of file name template
// and documents with a PDF. Each test starts from options() and turns on the outputs it is about.
class BatchExportTest : public ExportLibraryTest {
 protected:
  void SetUp() override {
    // Must come first: dir_ and library_ belong to the base class and are used from here on.
    ExportLibraryTest::SetUp();
    // The trash used is the home trash only when the export lies on the home's file system.
    home_ = std::make_unique<ScopedEnv>("HOME", dir_.path());
  }
  void TearDown() override {
    // HOME is given back before the base class clears up the folder it points to.
    home_.reset();
    ExportLibraryTest::TearDown();
  }

  void setExportTemplate(const Template& elements) {
    library_->settingsSynced()->setValue(QStringLiteral("sTemplateExport"), serializeTemplate(elements));
  }
  // Names files by title alone, without category folders, so equal titles are sure to collide.
  void setTitleTemplate() { setExportTemplate({makeStandardToken(QStringLiteral("Title"), std::nullopt)}); }

  // The paper size is set to A4 whatever the library would choose, so PDFs do not depend on the
  // machine's settings.
  BatchExportOptions options() {
    BatchExportOptions options = BatchExportOptions::ofLibrary(*library_);
    options.paper = a4PaperSize();
    return options;
  }

  // The PDF has one page, showing the first 20 characters of the title, or "untitled" without one.
  // Tests that count pages rely on that single page.
  std::shared_ptr<DocumentSchema> addWithPdf(DocumentFields fields) {
    fields.pdf = makePdf({fields.title.isEmpty() ? QStringLiteral("untitled") : fields.title.left(20)});
    return addDocument(fields);
  }

  // Reads the variable at each call, so it follows a ScopedEnv that is in force. XDG_DATA_HOME
  // must be set, or the path would be relative.
  static QString trashFolder() {
    return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Trash"));
  }

  // A pointer, so that the variable can be set after the base class's SetUp and restored before
  // its TearDown.
  std::unique_ptr<ScopedEnv> home_;
};

TEST_F(BatchExportTest, ReExportMovesTheOldFolderToTheTrashAndWritesAFreshOne) {
  const ExportDocuments documents{addWithPdf({.title = "One", .date = "2024-03-01", .gross = "10.00"})};
  BatchExportOptions csv = options();
  csv.csv = true;
  const QString target = outPath("Reexport");
  ASSERT_TRUE(BatchExport::run(documents, target, false, csv).ok());
  // A file the export did not write: it shows that the old folder is moved as a whole, not just
  // emptied of the export's own files.
  writeFile(QDir(target).filePath("mine.txt"), "kept in the trash");

  const BatchExportResult again = BatchExport::run(documents, target, false, csv);
  ASSERT_TRUE(again.ok()) << again.errors.join('\n').toStdString();
  EXPECT_EQ(filesBelow(target), QStringList{"Ledra.csv"});
  // The desktop trash keeps the things themselves under "files" and a record of the same name with
  // ".trashinfo" under "info". Both halves are checked, since a desktop needs the record to
  // restore the folder.
  EXPECT_EQ(readWholeFile(trashFolder() + "/files/Reexport/mine.txt"), QByteArray("kept in the trash"));
  EXPECT_TRUE(QFileInfo(trashFolder() + "/files/Reexport/Ledra.csv").isFile());
  const std::optional<QByteArray> info = readWholeFile(trashFolder() + "/info/Reexport.trashinfo");
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->contains("[Trash Info]")) << info->constData();
}

TEST_F(BatchExportTest, ATrashThatFailsStopsTheRunAndLeavesTheOldFolder) {
  QTemporaryDir data;
  // Declared after data, so the variable is restored before the temporary folder is deleted.
  ScopedEnv dataHome("XDG_DATA_HOME", data.path());
  // "files" of the trash is a file: nothing can be moved into it.
  QDir().mkpath(data.filePath("Trash/info"));
  writeFile(data.filePath("Trash/files"), "not a folder");
  const QString target = outPath("Old");
  QDir().mkpath(target);
  writeFile(QDir(target).filePath("mine.txt"), "untouched");
  // Needs no PDF, as the run is to stop before any output is written.
  const ExportDocuments documents{addDocument({.title = "One"})};
  BatchExportOptions csv = options();
  csv.csv = true;

  const BatchExportResult result = BatchExport::run(documents, target, false, csv);
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(result.files.isEmpty());
  EXPECT_EQ(filesBelow(target), QStringList{"mine.txt"});
  EXPECT_EQ(readWholeFile(QDir(target).filePath("mine.txt")), QByteArray("untouched"));
  // No record may remain for a folder that was never moved, or the trash would list something it
  // does not hold.
  EXPECT_TRUE(QDir(data.filePath("Trash/info")).isEmpty());
}

TEST_F(BatchExportTest, PerDocumentPdfsOfTheDefaultTemplateGoIntoOneFolderPerCategory) {
  library_->settingsSynced()->setValue(QStringLiteral("sTemplateExport"), defaultTemplateText("sTemplateExport"));
  ExportDocuments documents;
  // The two "Office" documents share title, date and contact, so just the last part of the name
  // can keep their files apart.
  for (const char* category : {"Office", "Travel", "Office"})
    documents.push_back(addWithPdf({.title = category, .date = "2024-03-01", .category = category, .contact = "ACME"}));
  BatchExportOptions pdfs = options();
  pdfs.pdf = true;
  pdfs.pdfSingleFile = false;
  const QString target = outPath("PerDocument");

  const BatchExportResult result = BatchExport::run(documents, target, false, pdfs);
  ASSERT_TRUE(result.ok()) << result.errors.join('\n').toStdString();
  const QStringList files = filesBelow(target);
  ASSERT_EQ(files.size(), 3) << files.join(' ').toStdString();
  // The \w+ stands for the part of the name that differs from run to run. Two matches mean that
  // neither "Office" file has overwritten the other.
  EXPECT_EQ(files.filter(QRegularExpression("^Ledra/Office/2024-03-01-ACME-\\w+\\.pdf$")).size(), 2);
  EXPECT_EQ(files.filter(QRegularExpression("^Ledra/Travel/2024-03-01-ACME-\\w+\\.pdf$")).size(), 1);
  for (const QString& file : files) EXPECT_EQ(readPdf(QDir(target).filePath(file)).size(), 1u) << file.toStdString();
}

TEST_F(BatchExportTest, CollidingNamesGetDistinctFilesAndTheOriginalsFollowThem) {
  setTitleTemplate();
  ExportDocuments documents;
  for (int i = 0; i < 3; ++i) {
    documents.push_back(addWithPdf({.title = "Same"}));
    // The number in the contents tells later which document an original came from.
    documents.back()->qyAssetOriginalSetWithData(QByteArray("original ") + QByteArray::number(i), QStringLiteral("scan.png"),
                                                QStringLiteral("image/png"));
  }
  BatchExportOptions both = options();
  both.pdf = true;
  both.originals = true;
  both.json = true;
  const QString target = outPath("Colliding");

  const BatchExportResult result = BatchExport::run(documents, target, false, both);
  ASSERT_TRUE(result.ok()) << result.errors.join('\n').toStdString();
  // The first document keeps the plain name, the second gets " 1" and the third " 2", and the
  // originals take the same numbers. In the sorted list "Same 1.pdf" stands before "Same.pdf"
  // because a space sorts before a dot.
  EXPECT_EQ(filesBelow(target), (QStringList{"Ledra.json", "Ledra/Same 1.pdf", "Ledra/Same 2.pdf", "Ledra/Same.pdf",
                                             "Originals/Same 1.png", "Originals/Same 2.png", "Originals/Same.png"}));
  EXPECT_EQ(readWholeFile(QDir(target).filePath("Originals/Same 2.png")), QByteArray("original 2"));
  // The JSON names each document's file as the run wrote it.
  const QJsonArray json = QJsonDocument::fromJson(*readWholeFile(QDir(target).filePath("Ledra.json"))).array();
  ASSERT_EQ(json.size(), 3);
  // The array follows the order of the documents, so entry 1 is the second one, which had to give
  // way to the first.
  EXPECT_EQ(json[1].toObject()["exportFileName"].toString(), "Same 1.pdf");
}

TEST_F(BatchExportTest, HostileTitlesCategoriesAndContactsStayInsideTheExport) {
  // 300 characters of two bytes each are 600 bytes in UTF-8, well over the 255 that file systems
  // commonly allow for one name.
  const QString longContact = QString(300, QChar(u'ü'));
  // Climbing paths, absolute paths, bare "..", line breaks, NUL characters and names of nothing
  // but slashes. The lengths given to fromUtf8 carry the text past its embedded NUL, where a plain
  // C string would end.
  const ExportDocuments documents{
      addWithPdf({.title = "../../outside", .category = "../../../escaped", .contact = "/etc/passwd"}),
      addWithPdf({.title = "/absolute/name", .category = "..", .contact = ".."}),
      addWithPdf({.title = QString::fromUtf8("nul\0and\nbreak", 14), .category = QString::fromUtf8("line\nbreak\r\0nul", 15),
                  .contact = longContact}),
      addWithPdf({.title = "//", .category = "/", .contact = "//"}),
  };
  for (const auto& document : documents)
    document->qyAssetOriginalSetWithData("original", QStringLiteral("scan.png"), QStringLiteral("image/png"));
  BatchExportOptions both = options();
  both.pdf = true;
  both.originals = true;
  // The default template builds folders from the category and the name from the contact, the other
  // puts the title into the name, so between them all three hostile fields reach a path.
  const Template templates[] = {
      unserializeTemplate(defaultTemplateText("sTemplateExport")).value_or(Template{}),
      {makeStandardToken(QStringLiteral("Title"), std::nullopt)},
  };
  for (size_t i = 0; i < std::size(templates); ++i) {
    setExportTemplate(templates[i]);
    const QString parent = outPath(QStringLiteral("hostile%1").arg(i));
    // The target lies four levels below parent, so a path that climbs out by a few steps still
    // lands under parent and is counted. From Export/Ledra, "../../../escaped" would end up in
    // a/b.
    const QString target = QDir(parent).filePath("a/b/c/Export");

    const BatchExportResult result = BatchExport::run(documents, target, false, both);
    EXPECT_TRUE(result.ok()) << result.errors.join('\n').toStdString();
    // Nothing beside the export; in it one PDF and one original per document.
    const QStringList files = filesBelow(target);
    // Target lies within parent, so equal counts mean that there is nothing outside the target,
    // not even an empty folder.
    EXPECT_EQ(filesBelow(parent).size(), files.size()) << filesBelow(parent).join('\n').toStdString();
    // One PDF for each document also shows that cleaned names, which may become equal, did not
    // overwrite each other.
    EXPECT_EQ(files.filter(QRegularExpression("^Ledra/.*\\.pdf$")).size(), static_cast<qsizetype>(documents.size()))
        << files.join('\n').toStdString();
    EXPECT_EQ(files.filter(QRegularExpression("^Originals/.*\\.png$")).size(), static_cast<qsizetype>(documents.size()));
    for (const QString& file : files) {
      for (const QString& component : file.split('/')) {
        // Measured in bytes, as the limit is: 200 times "ü" would pass a count of characters and
        // still be too long.
        EXPECT_LE(component.toUtf8().size(), 255) << file.toStdString();
        EXPECT_NE(component, "..");
        EXPECT_FALSE(component.contains('\n') || component.contains(QChar(0))) << file.toStdString();
      }
    }
  }
}

TEST_F(BatchExportTest, AZipFailureIsAnErrorAndLeavesNoTemporaryFiles) {
  QTemporaryDir temp;
  // Sends temporary files to a folder that starts out empty, so whatever is found there at the end
  // was left by the run.
  ScopedEnv tmpdir("TMPDIR", temp.path());
  const ExportDocuments documents{addWithPdf({.title = "One"})};
  BatchExportOptions all = options();
  all.csv = all.json = all.pdf = true;
  // The archive's folder does not exist: the archive cannot be written.
  const QString target = outPath("missing/Export.zip");

  const BatchExportResult result = BatchExport::run(documents, target, true, all);
  // The general message comes first and the reason second, with nothing more from the outputs that
  // had been prepared.
  ASSERT_EQ(result.errors.size(), 2) << result.errors.join('\n').toStdString();
  EXPECT_EQ(result.errors[0], "Sorry, something went wrong creating the ZIP file");
  EXPECT_TRUE(result.errors[1].startsWith("The archive could not be written: ")) << "and why";
  EXPECT_TRUE(result.files.isEmpty());
  // The run must not create the missing parent folder on its way to failing.
  EXPECT_FALSE(QFileInfo::exists(outPath("missing")));
  EXPECT_EQ(filesBelow(temp.path()), QStringList{});
}

TEST_F(BatchExportTest, AZipHoldsExactlyTheFilesOfTheSameExportToAFolder) {
  QTemporaryDir temp;
  ScopedEnv tmpdir("TMPDIR", temp.path());
  library_->settingsSynced()->setValue(QStringLiteral("sTemplateExport"), defaultTemplateText("sTemplateExport"));
  ExportDocuments documents;
  for (const char* category : {"Office", "Travel"}) {
    documents.push_back(addWithPdf({.title = category, .date = "2024-03-01", .gross = "119.00",
                                    .taxLines = {{19, "19.00"}}, .category = category}));
    // An original that is no image, so its own extension has to be carried into the export.
    documents.back()->qyAssetOriginalSetWithData("original", QStringLiteral("mail.eml"), QStringLiteral("message/rfc822"));
  }
  BatchExportOptions all = options();
  all.csv = all.json = all.xls = all.pdf = all.originals = all.datev = true;

  const BatchExportResult folder = BatchExport::run(documents, outPath("Folder"), false, all);
  ASSERT_TRUE(folder.ok()) << folder.errors.join('\n').toStdString();
  const BatchExportResult zip = BatchExport::run(documents, outPath("Export.zip"), true, all);
  ASSERT_TRUE(zip.ok()) << zip.errors.join('\n').toStdString();
  // The result names files relative to the export, so the lists can be equal although one target
  // is a folder and the other an archive.
  EXPECT_EQ(zip.files, folder.files);
  EXPECT_EQ(filesBelow(temp.path()), QStringList{});

  // Folder entries are not filtered out here, so an archive with entries such as "Ledra/" would
  // fail the comparison.
  const ToolRun listed = runTool(kPython, {"-c", "import zipfile,sys\n"
                                                 "print('\\n'.join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))",
                                           outPath("Export.zip")});
  ASSERT_EQ(listed.status, 0) << listed.out.toStdString();
  const QStringList folderFiles = filesBelow(outPath("Folder"));
  EXPECT_EQ(listed.out.trimmed().split('\n'), folderFiles);
  // Guards against both exports lacking the same file, which the comparison above would not
  // notice.
  EXPECT_EQ(folderFiles.size(), 8) << folderFiles.join(" ").toStdString();  // 4 tables, 2 PDFs, 2 originals
  const ToolRun tested = runTool(QStringLiteral("unzip"), {"-t", outPath("Export.zip")});
  EXPECT_EQ(tested.status, 0) << tested.out.toStdString();
}

TEST_F(BatchExportTest, DatevWithNothingToExportIsReportedWhileTheOtherOutputsAreWritten) {
  // Without an amount there is nothing to book for DATEV, while the CSV and JSON tables list the
  // document all the same.
  const ExportDocuments documents{addDocument({.title = "No amount"})};
  BatchExportOptions some = options();
  some.datev = some.csv = some.json = true;

  const BatchExportResult result = BatchExport::run(documents, outPath("Datev"), false, some);
  ASSERT_EQ(result.errors.size(), 1);
  EXPECT_TRUE(result.errors[0].startsWith("DATEV.zip could not be written")) << result.errors[0].toStdString();
  // The document is named as skipped next to the error, so the user can see which one held DATEV
  // back.
  EXPECT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(filesBelow(outPath("Datev")), (QStringList{"Ledra.csv", "Ledra.json"}));
}

TEST_F(BatchExportTest, OneJoinedPdfHasTheStoredPdfsAndNamesTheDocumentsWithout) {
  const ExportDocuments documents{addWithPdf({.title = "First"}), addDocument({.title = "No file"}),
                                  addWithPdf({.title = "Second"})};
  BatchExportOptions joined = options();
  // With duplex on, a document with an odd number of pages gets a blank one after it, so the next
  // begins on a new sheet: (1 + 1) + (1 + 1) = 4 pages.
  joined.pdf = joined.pdfSingleFile = joined.pdfDuplex = true;

  const BatchExportResult result = BatchExport::run(documents, outPath("Joined"), false, joined);
  ASSERT_TRUE(result.ok()) << result.errors.join('\n').toStdString();
  EXPECT_EQ(result.files, QStringList{"Ledra.pdf"});
  // A document without a PDF is reported here and not as an error, so the run still counts as ok.
  // The uid shows that it is the middle one.
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(result.skipped[0].uid, documents[1]->uid());
  EXPECT_EQ(readPdf(outPath("Joined/Ledra.pdf")).size(), 4u);  // each one-page document and its blank page
}

}  // namespace
}  // namespace qd::testing
