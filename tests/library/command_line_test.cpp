#include <gtest/gtest.h>

#include <QProcess>

#include "library_test_support.h"
#include "platform/store/context_operations.h"

namespace qd::testing {
namespace {

struct ProgramRun {
  int exitCode;
  QString out;
  QString err;
};

ProgramRun runProgram(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);  // the test's data folders included
  process.start(QStringLiteral(QUILLDESK_PROGRAM), arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(CommandLineTest, DumpsCurrencyAndDocumentCountOfAPackage) {
  TestPackage package;
  {
    std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
    library->settingsSynced()->setValue(QStringLiteral("sCurrency"), Value(QStringLiteral("EUR")));
    for (int i = 0; i < 3; ++i) insertDocument(*library->moc());
    insertDocument(*library->moc())->setValue(QStringLiteral("archived"), Value(true));
    ASSERT_TRUE(qySaveAndHandleError(*library->moc()));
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
  EXPECT_TRUE(run.err.contains(QStringLiteral("invalidFormat (code 1)"))) << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty());
}

TEST(CommandLineTest, VersionNamesTheProgram) {
  const ProgramRun run = runProgram({QStringLiteral("--version")});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.startsWith(QStringLiteral("Quilldesk "))) << run.out.toStdString();
}

}  // namespace
}  // namespace qd::testing
