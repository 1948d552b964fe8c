// The watch command and a headless --open run, as a shell runs the program.

#include "program_run.h"
#include "text_pdf.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace qd::test {
namespace {

class HeadlessWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHome_ = qgetenv("HOME");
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
  run = quilldesk({"watch", "--library", library(), "/tmp"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("Only folders inside the home folder can be watched")));
  EXPECT_EQ(quilldesk({"watch", "--library", library(), "--remove", in()}).exitCode, 0);
  EXPECT_EQ(quilldesk({"watch", "--library", library(), "--list"}).out, QString());
  EXPECT_EQ(quilldesk({"watch", "--library", library(), "--remove", in()}).exitCode, 1);
}

TEST_F(HeadlessWatchTest, AnOpenLibraryImportsWhatArrivesAndClosesCleanlyOnSigterm) {
  ASSERT_EQ(quilldesk({"watch", "--library", library(), in()}).exitCode, 0);
  QProcess open;
  open.start(QStringLiteral(QUILLDESK_PROGRAM), {"--open", library()});
  ASSERT_TRUE(open.waitForStarted());
  QTest::qWait(1500);
  put(QStringLiteral("arrived.pdf"), invoicePdf());
  QTest::qWait(8000);
  ::kill(pid_t(open.processId()), SIGTERM);
  ASSERT_TRUE(open.waitForFinished(60000));
  EXPECT_EQ(open.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(open.exitCode(), 0);
  EXPECT_EQ(documentCount(), QStringLiteral("1"));
}

}  // namespace
}  // namespace qd::test
