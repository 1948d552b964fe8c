/*
 * Runs the built program in a temporary home, ends it with a segmentation fault signal and checks
 * what the run leaves for the next start. The environment is redirected before a child is started,
 * because children inherit it. Run records and logs are then found by searching that home, with
 * polling, since the child writes them at its own pace.
 */
#include <gtest/gtest.h>

#include "crash_support.h"

#include "app/crash/crash_record.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <sys/wait.h>

namespace qd {
namespace {

// The program itself, started as a person starts it, in a home of its own.
class ProgramCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "QUILLDESK_DEFAULTS_FILE"}) {
      saved_.emplace_back(name, qgetenv(name));
    }
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home_.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("QUILLDESK_DEFAULTS_FILE", home_.filePath(QStringLiteral("defaults.ini")).toUtf8());
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) qputenv(name, value);
  }

  QStringList files(const QString& pattern) const {
    QStringList found;
    QDirIterator it(home_.path(), {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found.append(it.next());
    return found;
  }
  bool waitFor(const std::function<bool()>& condition) const {
    // Blocking between checks is fine here because the awaited work happens in another process.
    // The condition is checked once more after the loop, so success right at the deadline still
    // counts.
    QDeadlineTimer deadline(30000);
    while (!condition() && !deadline.hasExpired()) QThread::msleep(50);
    return condition();
  }
  QString logText() const {
    QString text;
    for (const QString& path : files(QStringLiteral("*.log"))) {
      QFile file(path);
      if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text;
  }

  QTemporaryDir home_;
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(ProgramCrashTest, ASegmentationFaultEndsWith139AndTheNextStartKnows) {
  const pid_t first = testing::spawnProgram(QStringLiteral(QUILLDESK_PROGRAM), {});
  ASSERT_GT(first, 0);
  // The run record shows that the child has begun recording; a signal sent before that would leave
  // nothing to parse.
  ASSERT_TRUE(waitFor([&] { return !files(QStringLiteral("*.run")).isEmpty(); }));
  const QString record = files(QStringLiteral("*.run")).value(0);
  kill(first, SIGSEGV);
  const int status = testing::waitForChild(first);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Shells report death by a signal as 128 plus its number, and SIGSEGV is 11, hence 139.
  EXPECT_EQ(128 + WTERMSIG(status), 139) << "what a shell reports";
  QFile file(record);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::optional<PastRun> run = parseRunRecord(file.readAll());
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->signalName, QStringLiteral("SIGSEGV"));

  const pid_t second = testing::spawnProgram(QStringLiteral(QUILLDESK_PROGRAM), {});
  ASSERT_GT(second, 0);
  EXPECT_TRUE(waitFor([&] { return logText().contains(QStringLiteral("Did crash last time")); }));
  // SIGKILL cannot be caught, so the program surely ends and the wait below returns.
  kill(second, SIGKILL);
  testing::waitForChild(second);
}

}  // namespace
}  // namespace qd
