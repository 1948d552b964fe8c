/*
 * Checks the export command from its arguments to the files it leaves. The first test calls the
 * parser directly. The others start the real program on a library in a temporary folder: an import
 * fills the library, an export follows, and the test looks at exit status, output streams and
 * files. The exit status is 0 when everything was written, 3 when a part failed and 1 when nothing
 * came out. The fixture's environment is shared by the runs of one test, so a variable added
 * between two runs affects the later ones.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "export_test_support.h"
#include "import/commands/scripting_commands.h"
#include "platform/kit/atomic_file.h"

namespace qd::testing {
namespace {

TEST(BatchExportCommandLine, OutputsAndPdfModesAreParsedAndUnknownOnesRefused) {
  struct Case {
    // Starts with the command's name; the program's own name is left out.
    QStringList arguments;
    bool refused;
  };
  // One unknown output refuses the whole command, even next to a known one such as "csv".
  const Case cases[] = {
      {{"export", "--format", "zip"}, true},  // no --out
      {{"export", "--format", "folder", "--out", "F", "--outputs", "csv,bogus"}, true},
      {{"export", "--format", "folder", "--out", "F", "--pdf-mode", "double"}, true},
      {{"export", "--format", "csv", "--out", "a.csv"}, false},
      {{"export", "--format", "zip", "--out", "E.zip", "--outputs", "csv,json,xlsx,pdf,originals,datev"}, false},
  };
  for (const Case& c : cases) {
    const std::optional<ScriptingCommand> command = parseScriptingCommand(c.arguments);
    // A refused command line still gives a value: the optional is set and the variant within it
    // holds the CommandLineError.
    ASSERT_TRUE(command);
    EXPECT_EQ(std::holds_alternative<CommandLineError>(*command), c.refused) << c.arguments.join(' ').toStdString();
  }
  // std::get throws if the variant holds anything but an ExportCommand, which fails the test. The
  // outputs are split at the commas and keep their order.
  const auto options = std::get<ExportCommand>(*parseScriptingCommand(
      {"export", "--format", "folder", "--out", "F", "--outputs", "pdf,datev", "--pdf-mode", "per-document"}));
  EXPECT_EQ(options.fileFormat, "folder");
  EXPECT_EQ(options.outputs, (QStringList{"pdf", "datev"}));
  EXPECT_EQ(options.pdfMode, "per-document");
}

// Gives every test a folder of its own for library and exports, a second one to serve as TMPDIR
// and a third as runtime folder. Keeping them apart lets a test demand that the temporary folder
// is empty after a run.
class BatchExportCommandRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid() && temp_.isValid() && runtime_.isValid());
    // Qt makes a runtime folder under TMPDIR when XDG_RUNTIME_DIR is not set.
    environment_.insert("XDG_RUNTIME_DIR", runtime_.path());
  }
  QString path(const QString& name) const { return dir_.filePath(name); }
  // Puts the library option behind the command name, so arguments must not be empty: {"export",
  // "--format", …} becomes {"export", "--library", path, "--format", …}. Standard output is all
  // that is handed back; tests that read standard error start their own process.
  ToolRun quilldesk(QStringList arguments) {
    arguments.insert(1, "--library");
    arguments.insert(2, path("Books.quilldesk"));
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start(QStringLiteral(QUILLDESK_PROGRAM), arguments);
    ToolRun run;
    // After a minute without an end, run goes back as it was constructed, and the destructor of
    // QProcess kills the program.
    if (!process.waitForFinished(60000)) return run;
    // The exit code means nothing after a crash, so a crash is turned into -1, which no expected
    // status matches.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
  }
  QStringList filesBelow(const QString& folder) const {
    QStringList files;
    // Hidden files count, so leftovers with a leading dot are found too. Empty folders are not
    // listed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and the callers compare whole lists.
    files.sort();
    return files;
  }

  QTemporaryDir dir_;
  QTemporaryDir temp_;
  QTemporaryDir runtime_;
  QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

// The whole way from the shell: a library made by the JSON import, exported into a ZIP
// archive, into a folder and as a CSV file.
TEST_F(BatchExportCommandRun, AZipHoldsTheFilesOfTheFolderExportAndTheCsvFormatItsTable) {
  QString documents = "[";
  // The dates run against the order of import: document 0 is from March, 2 from January. Document
  // 1 alone is in "Travel", which gives the export two categories.
  for (int i = 0; i < 3; ++i) {
    const QString pdf =
        writeLibraryAsset(dir_.path(), QStringLiteral("doc%1.pdf").arg(i), makePdf({QStringLiteral("doc%1").arg(i)}));
    // The URL is filled in last: it may hold percent escapes such as %20, which a later arg()
    // could take for a place marker. The first marker is the comma between objects and stays empty
    // for document 0.
    documents += QStringLiteral(R"(%1{"title":"Doc %2","date":"2024-0%3-10T10:00:00.000Z","category":"%4",)"
                                R"("contact":"ACME","amountsOriginal":{"currency":"EUR","gross":"119.00","tax":"19.00",)"
                                R"("taxDetails":[{"percent":"19","value":"19.00"}]},)"
                                R"("asset":{"url":"%5","uti":"com.adobe.pdf"}})")
                     .arg(i ? "," : "")
                     .arg(i)
                     .arg(3 - i)
                     .arg(i == 1 ? "Travel" : "Office")
                     .arg(QUrl::fromLocalFile(pdf).toString());
  }
  documents += "]";
  ASSERT_EQ(quilldesk({"import", "--type", "json", documents}).status, 0);

  const QStringList outputs{"--outputs", "csv,json,xlsx,pdf,originals,datev", "--pdf-mode", "per-document"};
  // Set after the import, so whatever turns up in this folder comes from an export.
  environment_.insert("TMPDIR", temp_.path());
  const ToolRun zip = quilldesk(QStringList{"export", "--format", "zip", "--out", path("E.zip")} + outputs);
  ASSERT_EQ(zip.status, 0) << zip.out.toStdString();
  // The list would miss a folder left behind empty, which the isEmpty() check after it finds.
  EXPECT_EQ(filesBelow(temp_.path()), QStringList{});
  EXPECT_TRUE(QDir(temp_.path()).isEmpty());
  const ToolRun folder = quilldesk(QStringList{"export", "--format", "folder", "--out", path("F")} + outputs);
  ASSERT_EQ(folder.status, 0) << folder.out.toStdString();

  // Python's zipfile reads the archive independently of the code that wrote it. Entries ending in
  // "/" are folders and are dropped, because filesBelow lists files alone.
  const ToolRun listed = runTool(kPython, {"-c", "import zipfile,sys\n"
                                                 "names=zipfile.ZipFile(sys.argv[1]).namelist()\n"
                                                 "print('\\n'.join(sorted(n for n in names if not n.endswith('/'))))",
                                           path("E.zip")});
  ASSERT_EQ(listed.status, 0) << listed.out.toStdString();
  const QStringList files = filesBelow(path("F"));
  EXPECT_EQ(listed.out.trimmed().split('\n'), files);
  // Tests the stored data against its checksums, which the list of names says nothing about.
  EXPECT_EQ(runTool("unzip", {"-t", path("E.zip")}).status, 0);

  // The PDFs of the folder are exactly the export names the JSON file gives.
  QStringList named;
  for (const QJsonValue& document : QJsonDocument::fromJson(*readWholeFile(path("F/Ledra.json"))).array())
    named << "Ledra/" + document.toObject()["exportFileName"].toString();
  named.sort();
  EXPECT_EQ(files.filter(QRegularExpression("^Ledra/")), named);
  // Keeps two equally empty lists from passing the comparison above.
  EXPECT_EQ(named.size(), 3);
  EXPECT_TRUE(files.contains("DATEV.zip") && files.contains("Ledra.xlsx") && files.contains("Ledra.csv"));

  const ToolRun csv = quilldesk({"export", "--format", "csv", "--out", path("C.csv")});
  ASSERT_EQ(csv.status, 0) << csv.out.toStdString();
  EXPECT_EQ(readWholeFile(path("C.csv")), readWholeFile(path("F/Ledra.csv")));
}

// Ledra.csv is written, DATEV.zip is not: some of the export failed.
TEST_F(BatchExportCommandRun, ARunWithAFailedOutputExitsWithThreeAndNamesTheSkippedDocuments) {
  ASSERT_EQ(quilldesk({"import", "--type", "json", R"([{"title":"No amount"}])"}).status, 0);
  // Started by hand because the fixture's helper drops standard error, where the reasons are
  // written. The library option must therefore be given here.
  QProcess process;
  process.setProcessEnvironment(environment_);
  process.start(QStringLiteral(QUILLDESK_PROGRAM), {"export", "--library", path("Books.quilldesk"), "--format", "folder",
                                                    "--out", path("F"), "--outputs", "csv,datev"});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 3);
  const QString err = QString::fromUtf8(process.readAllStandardError());
  EXPECT_TRUE(err.contains("Skipped ")) << err.toStdString();
  EXPECT_TRUE(err.contains("DATEV.zip could not be written")) << err.toStdString();
  // The table that could be written stays, and no partial DATEV.zip lies beside it.
  EXPECT_EQ(filesBelow(path("F")), QStringList{"Ledra.csv"});
}

// The archive's folder is missing: the reason is said, once, and no log line repeats it.
TEST_F(BatchExportCommandRun, AnArchiveThatCannotBeWrittenSaysWhyOnce) {
  ASSERT_EQ(quilldesk({"import", "--type", "json", R"([{"title":"Paper"}])"}).status, 0);
  QProcess process;
  process.setProcessEnvironment(environment_);
  process.start(QStringLiteral(QUILLDESK_PROGRAM), {"export", "--library", path("Books.quilldesk"), "--format", "zip",
                                                    "--out", path("missing/E.zip"), "--outputs", "csv"});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_EQ(process.readAllStandardOutput(), QByteArray());
  // Dropping empty parts removes the piece after the last newline, so the size is the number of
  // messages. A log line repeating the reason would make it three.
  const QStringList lines = QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], "Sorry, something went wrong creating the ZIP file");
  EXPECT_TRUE(lines[1].startsWith("The archive could not be written: ")) << lines[1].toStdString();
}

TEST_F(BatchExportCommandRun, ARunThatWritesNothingSaysNothingOnStandardOutput) {
  ASSERT_EQ(quilldesk({"import", "--type", "json", R"([{"title":"Paper"}])"}).status, 0);
  // A plain file cannot hold "E", so neither the archive nor the folder can be created below it.
  QFile blocker(path("file.txt"));  // a file where the export's folder would have to be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  for (const char* format : {"zip", "folder"}) {
    const ToolRun run = quilldesk({"export", "--format", format, "--out", path("file.txt/E"), "--outputs", "csv"});
    EXPECT_EQ(run.status, 1) << format;
    EXPECT_EQ(run.out, QString()) << format;
  }
}

}  // namespace
}  // namespace qd::testing
