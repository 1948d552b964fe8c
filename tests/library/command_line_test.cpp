/*
 * Starts the built program as a child process and checks its exit code, output and error text. A
 * run passes through start, which sets the environment and arguments, and finish, which waits and
 * collects the output. runProgram joins the two, while the test with two homes calls them
 * separately so that two programs run at once. Packages are prepared in this process first, and a
 * library opened here is closed before the program opens the same package.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "foundation/json.h"
#include "library/new_library/create_library.h"
#include "library_test_support.h"
#include "platform/store/context_operations.h"
#include "read_only_folder.h"
#include "text_pdf.h"

namespace qd::testing {
namespace {

struct ProgramRun {
  int exitCode;
  QString out;
  QString err;
};

// The environment of a program run: the test's data folders, or those of another home.
QProcessEnvironment programEnvironment(const QString& home = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Qt's offscreen platform needs no display, so the program also starts on a machine without one.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (!home.isEmpty()) {
    // Each base folder becomes its own subfolder of the home, such as a/XDG_DATA_HOME. Runs with
    // different homes therefore share no local data and act as two devices that have just the
    // package in common.
    for (const char* folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      environment.insert(QString::fromLatin1(folder), home + QLatin1Char('/') + QString::fromLatin1(folder));
  }
  return environment;
}

// Returns without waiting for the program to end, so a caller can start several before it calls
// finish on each.
void start(QProcess& process, const QStringList& arguments, const QString& home = {}) {
  process.setProcessEnvironment(programEnvironment(home));
  process.start(QStringLiteral(QUILLDESK_PROGRAM), arguments);
}

ProgramRun finish(QProcess& process) {
  // The limit is 120000 ms, two minutes. A timeout marks the test as failed but does not stop it,
  // so the output written so far is still returned and can be shown by the caller.
  EXPECT_TRUE(process.waitForFinished(120000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

ProgramRun runProgram(const QStringList& arguments, const QString& home = {}) {
  QProcess process;
  start(process, arguments, home);
  return finish(process);
}

TEST(CommandLineTest, DumpsCurrencyAndDocumentCountOfAPackage) {
  TestPackage package;
  {
    std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
    library->settingsSynced()->setValue(QStringLiteral("sCurrency"), Value(QStringLiteral("EUR")));
    for (int i = 0; i < 3; ++i) insertDocument(*library->moc());
    // The fourth document is archived, so the dump has to report 3 documents and not 4.
    insertDocument(*library->moc())->setValue(QStringLiteral("archived"), Value(true));
    ASSERT_TRUE(qySaveAndHandleError(*library->moc()));
    // The program is another process and cannot see what this one holds in memory, so the changes
    // are saved and the library closed before the run.
    library->close();
  }
  const ProgramRun run = runProgram(
      {QStringLiteral("--open"), package.path(), QStringLiteral("--dump-state"), QStringLiteral("--quit")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("currency: EUR\ndocuments: 3\n"));
}

TEST(CommandLineTest, APackageThatIsNoLibraryFailsWithItsCode) {
  TestPackage package;
  QFile::remove(package.path() + kInfoFileName);
  const ProgramRun run = runProgram(
      {QStringLiteral("--open"), package.path(), QStringLiteral("--dump-state"), QStringLiteral("--quit")});
  EXPECT_EQ(run.exitCode, 1);
  // The 1 in the text is the number of DocumentReadError::invalidFormat, and it is the exit code
  // as well.
  EXPECT_EQ(run.err, QStringLiteral("Cannot open %1: no library there (its info file is missing or not a library's) "
                                    "(invalidFormat, code 1)\n")
                        .arg(QFileInfo(package.path()).absoluteFilePath()));
  EXPECT_TRUE(run.out.isEmpty());
}

// Two devices sharing one package import at the same time, one file per command as a script
// would; each device then exports every document of both, none in the trash, in the
// library's currency.
TEST(CommandLineTest, TwoHomesImportingAtTheSameTimeEachExportAllDocuments) {
  QTemporaryDir dir;
  const QString library = dir.filePath(QStringLiteral("Shared.quilldesk"));
  ASSERT_EQ(createLibraryPackage(QUrl::fromLocalFile(library + QLatin1Char('/')), QStringLiteral("EUR"), {}),
            std::nullopt);
  const QStringList homes{dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))};
  constexpr int kFilesEach = 6;
  for (int i = 0; i < kFilesEach; ++i) {
    // Both programs are started before either is waited for, so the two imports of a round can
    // overlap. The next round begins when both have ended.
    QProcess imports[2];
    for (int h = 0; h < 2; ++h) {
      const QString pdf = dir.filePath(QStringLiteral("%1-%2.pdf").arg(h).arg(i));
      QFile file(pdf);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // Supplier and number together differ for each file: the first home uses 0 to 5 and the
      // second 100 to 105. No two of the PDFs are thus made from the same values.
      file.write(test::invoicePdf(QStringLiteral("Supplier %1").arg(h), 100 * h + i));
      file.close();
      start(imports[h], {QStringLiteral("import"), QStringLiteral("--library"), library, pdf}, homes[h]);
    }
    for (QProcess& import : imports) {
      const ProgramRun run = finish(import);
      ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
  }
  for (const QString& home : homes) {
    const ProgramRun exported = runProgram(
        {QStringLiteral("export"), QStringLiteral("--library"), library, QStringLiteral("--format"), QStringLiteral("json")},
        home);
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const std::optional<Value> json = parseJSON(exported.out.trimmed());
    ASSERT_TRUE(json) << exported.out.toStdString();
    // Each home imported 6 files itself but has to export 2 * 6 = 12, and the other 6 can reach it
    // through the shared package alone.
    EXPECT_EQ((*json)[QStringLiteral("items")].size(), size_t{2 * kFilesEach}) << home.toStdString();
    for (const Value& item : (*json)[QStringLiteral("items")].toArray())
      EXPECT_EQ(item[QStringLiteral("amounts")][QStringLiteral("currency")].toString(), QStringLiteral("EUR"));
  }
}

// A command whose change the package refused fails, and the change still reaches the
// package once it is writable again.
TEST(CommandLineTest, ACommandWhoseChangeThePackageRefusedFails) {
  QTemporaryDir dir;
  const QString library = dir.filePath(QStringLiteral("Shared.quilldesk"));
  ASSERT_EQ(createLibraryPackage(QUrl::fromLocalFile(library + QLatin1Char('/')), QStringLiteral("EUR"), {}),
            std::nullopt);
  const QStringList import{QStringLiteral("import"), QStringLiteral("--library"), library, QStringLiteral("--type"),
                           QStringLiteral("json"), QStringLiteral(R"({"title": "Refused at first"})")};
  {
    // Writes are refused while this object lives. The block ends before the exports below, which
    // need a writable package again.
    ReadOnlyFolder refusing(library + QStringLiteral("/transactions"));
    if (!refusing.effective()) GTEST_SKIP() << "this file system cannot refuse writes";
    const ProgramRun run = runProgram(import);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("could not be written to the library package"))) << run.err.toStdString();
  }
  const QStringList exportAll{QStringLiteral("export"), QStringLiteral("--library"), library, QStringLiteral("--format"),
                              QStringLiteral("json")};
  ASSERT_EQ(runProgram(exportAll).exitCode, 0);  // this device writes what it kept
  // This home took no part in the import, so finding the title here shows that the first device
  // has written it into the package.
  const ProgramRun other = runProgram(exportAll, dir.filePath(QStringLiteral("other")));
  ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
  EXPECT_TRUE(other.out.contains(QStringLiteral("Refused at first"))) << other.out.toStdString();
}

TEST(CommandLineTest, VersionNamesTheProgram) {
  const ProgramRun run = runProgram({QStringLiteral("--version")});
  EXPECT_EQ(run.exitCode, 0);
  // Just the start is compared, so the test holds for any version number.
  EXPECT_TRUE(run.out.startsWith(QStringLiteral("Quilldesk "))) << run.out.toStdString();
}

}  // namespace
}  // namespace qd::testing
