// The watch command and a headless --open run, as a shell runs the program.

#include "program_run.h"
#include "text_pdf.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace qd::test {
namespace {

// Each test starts the built program as a process of its own, with a temporary folder as home.
// What one run leaves for the next is therefore only what it stored on disk.
class HeadlessWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHome_ = qgetenv("HOME");
    // Set before any program starts, because child processes inherit the environment, and before
    // the data location is asked for, as that can depend on HOME.
    qputenv("HOME", home_.path().toUtf8());
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    ASSERT_TRUE(QDir().mkpath(in()));
  }
  void TearDown() override { qputenv("HOME", savedHome_); }

  QString in() const { return home_.filePath(QStringLiteral("In")); }
  QString library() const { return home_.filePath(QStringLiteral("L.quilldesk")); }
  void put(const QString& name, const QByteArray& bytes) {
    QFile file(in() + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QString documentCount() {
    // Takes everything after the first "documents: ", so "documents: 1" gives "1". Without that
    // label the result is an empty string, which matches no expected count.
    return quilldesk({"--open", library(), "--dump-state", "--quit"}).out.section(QStringLiteral("documents: "), 1).trimmed();
  }

  QTemporaryDir home_;
  QByteArray savedHome_;
};

TEST_F(HeadlessWatchTest, WatchAddsListsAndRemovesAFolderOfThisDevice) {
  put(QStringLiteral("a.pdf"), invoicePdf());
  ProgramRun run = quilldesk({"watch", "--library", library(), "--delete-after-import", in()});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("1 document imported"))) << run.out.toStdString();
  EXPECT_FALSE(QFile::exists(in() + QStringLiteral("/a.pdf")));
  run = quilldesk({"watch", "--library", library(), "--list"});
  EXPECT_EQ(run.out, in() + QStringLiteral("\tdelete-after-import\n"));
  // The temporary home may itself lie below /tmp, but that does not put /tmp inside the home
  // folder.
  run = quilldesk({"watch", "--library", library(), "/tmp"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("Only folders inside the home folder can be watched")));
  EXPECT_EQ(quilldesk({"watch", "--library", library(), "--remove", in()}).exitCode, 0);
  EXPECT_EQ(quilldesk({"watch", "--library", library(), "--list"}).out, QString());
  // The folder was taken off the list two calls earlier, so removing it again is an error.
  EXPECT_EQ(quilldesk({"watch", "--library", library(), "--remove", in()}).exitCode, 1);
}

// The import's rule: 0 all imported, 3 some imported and some refused, 1 nothing imported.
TEST_F(HeadlessWatchTest, TheExitCodeSaysWhetherAllSomeOrNoneOfTheFilesCameIn) {
  struct Case {
    QString folder;
    QStringList files;  // .pdf an invoice of its own, anything else a file of no supported type
    int exitCode;
    QString imported;
  };
  const Case cases[] = {
      {"All", {"a.pdf", "b.pdf"}, 0, "2 documents imported"},
      {"Some", {"c.pdf", "notes.xyz"}, 3, "1 document imported"},
      {"None", {"notes.xyz"}, 1, "0 documents imported"},
      {"Empty", {}, 0, "0 documents imported"},
  };
  // Runs on across the cases, because they share one library: All uses invoices 1 and 2, Some uses
  // 3. Starting over in each case would bring the same invoice in twice.
  int number = 0;
  for (const Case& c : cases) {
    const QString folder = home_.filePath(c.folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : c.files) {
      QFile file(folder + QLatin1Char('/') + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(name.endsWith(QLatin1String(".pdf")) ? invoicePdf(QStringLiteral("Sender"), ++number) : "plain words");
    }
    const ProgramRun run = quilldesk({"watch", "--library", library(), folder});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.folder.toStdString() << ": " << run.err.toStdString();
    // The folder is reported as watched even when nothing could be imported and the exit code is
    // 1.
    EXPECT_EQ(run.out, QStringLiteral("Watching %1; %2\n").arg(folder, c.imported)) << c.folder.toStdString();
    const bool refuses = c.files.contains(QStringLiteral("notes.xyz"));
    EXPECT_EQ(run.err, refuses ? QStringLiteral("notes.xyz: Unsupported file type\n") : QString()) << c.folder.toStdString();
  }
}

// Listing or removing folders imports nothing, so a mistyped library is refused, not made.
TEST_F(HeadlessWatchTest, ListingOrRemovingFoldersOfAMissingLibraryMakesNone) {
  // The parent folder is missing too, so the check below also catches a run that creates just the
  // folder and then fails.
  const QString mistyped = home_.filePath(QStringLiteral("no/L.quilldesk"));
  for (const QStringList& action : {QStringList{"--list"}, QStringList{"--remove", in()}}) {
    const ProgramRun run = quilldesk(QStringList{"watch", "--library", mistyped} + action);
    EXPECT_EQ(run.exitCode, 1) << action.join(' ').toStdString();
    EXPECT_EQ(run.err, QStringLiteral("no library at %1\n").arg(mistyped));
    EXPECT_FALSE(QFileInfo::exists(home_.filePath(QStringLiteral("no"))));
  }
}

TEST_F(HeadlessWatchTest, AnOpenLibraryImportsWhatArrivesAndClosesCleanlyOnSigterm) {
  // This run only registers the still empty folder; the file arrives later, while another process
  // has the library open.
  ASSERT_EQ(quilldesk({"watch", "--library", library(), in()}).exitCode, 0);
  QProcess open;
  open.start(QStringLiteral(QUILLDESK_PROGRAM), {"--open", library()});
  ASSERT_TRUE(open.waitForStarted());
  // Fixed waits, as the test cannot see into the other process: first for it to start watching,
  // then for the file to settle and be imported before the signal.
  QTest::qWait(1500);
  put(QStringLiteral("arrived.pdf"), invoicePdf());
  QTest::qWait(8000);
  ::kill(pid_t(open.processId()), SIGTERM);
  ASSERT_TRUE(open.waitForFinished(60000));
  // A process killed outright by the signal would report CrashExit, so this shows that SIGTERM led
  // to an orderly end.
  EXPECT_EQ(open.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(open.exitCode(), 0);
  // Counted by a fresh run, which proves that the import was saved and not just held in memory.
  EXPECT_EQ(documentCount(), QStringLiteral("1"));
}

}  // namespace
}  // namespace qd::test
