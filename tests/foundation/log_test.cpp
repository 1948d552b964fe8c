/*
 * Checks the path of a log line from the logger's wrappers and macros through LumoLog to its
 * handlers and the log file. The fixture registers a handler for the length of each test and
 * gathers what arrives under a mutex, so a test logs first and then reads the result through
 * seen() or only(). The file tests reopen the current log file and compare its text; as
 * LumoLog::shared() outlives a single test, they look at the end of the file or mark their lines
 * with a fresh UUID. Timestamps, function names and the debug flag are tested without the fixture.
 */
#include "foundation/logger.h"
#include "platform/kit/log.h"
#include "platform/kit/user_defaults.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace qd {
namespace {

// Holds its own strings, so a test can still read a line after the handler call that delivered it
// has returned.
struct SeenLine {
  int level = 0;
  std::string file;
  std::string function;
  int line = 0;
  std::optional<QString> context;
  QString message;
  bool fatal = false;
};

// Records every line LumoLog hands to its handlers while the test runs.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures this, so TearDown must remove the handler before the fixture, its mutex
    // and its vector are destroyed.
    handlerId_ = LumoLog::shared().addHandler([this](const LogLine& line) {
      std::lock_guard lock(mutex_);
      // The braces fill SeenLine by position, so this order must follow the order of its fields.
      seen_.push_back({line.level, line.file, line.function, line.line, line.context, line.message, line.fatal});
    });
  }
  void TearDown() override { LumoLog::shared().removeHandler(handlerId_); }

  // Returns a copy made under the lock, so callers can walk the lines while other threads go on
  // logging.
  std::vector<SeenLine> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // For tests that expect exactly one line. A wrong count is reported but does not stop the test;
  // with no line at all the caller gets a default SeenLine, level 0, instead of the front of an
  // empty vector.
  SeenLine only() {
    const auto lines = seen();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? SeenLine{} : lines.front();
  }

 private:
  int handlerId_ = 0;
  std::mutex mutex_;
  std::vector<SeenLine> seen_;
};

TEST_F(LoggerTest, LevelWrappersPassTheCallSiteAndTheTextUnchanged) {
  using Call = void (*)(const QString&);
  // The table pairs a call with its expected level, and the position of an entry gives its
  // expected line. The entries must stay one to a line, directly below the opening of the table:
  // entry 0 is expected at firstLine and entry 4 at firstLine + 4. A line added in between would
  // shift the numbers and fail the test.
  struct Case {
    Call call;
    int level;
  };
  // Each lambda's body is the call site; its line is where the lambda is written.
  const int firstLine = __LINE__ + 2;
  const Case cases[] = {
      {[](const QString& m) { LumoLogger::log().error(m); }, 1},
      {[](const QString& m) { LumoLogger::log().warn(m); }, 2},
      {[](const QString& m) { LumoLogger::log().info(m); }, 4},
      {[](const QString& m) { LumoLogger::log().trace(m); }, 32},
      {[](const QString& m) { LumoLogger::log().log(m, 16); }, 16},
  };
  // The percent signs, %1, %@ and the line break would come out changed if any step used the text
  // as a format or split it.
  const QString message = QStringLiteral("100% done\n%1 %@ stays");
  for (const Case& c : cases) c.call(message);

  const auto lines = seen();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].level, cases[i].level);
    EXPECT_EQ(lines[i].file, __FILE__);
    EXPECT_EQ(lines[i].line, firstLine + static_cast<int>(i));
    // Each call sits in a lambda inside TestBody, yet the expected name is that of the enclosing
    // method, without namespace or lambda suffix.
    EXPECT_EQ(lines[i].function, "LoggerTest_LevelWrappersPassTheCallSiteAndTheTextUnchanged_Test::TestBody");
    EXPECT_FALSE(lines[i].context.has_value());
    EXPECT_EQ(lines[i].message, message);
  }
}

TEST_F(LoggerTest, SharedLoggerHasNoContext) {
  EXPECT_FALSE(LumoLogger::log().context().has_value());
  EXPECT_FALSE(LumoLogger().context().has_value());
  // Compares addresses: log() must return the same object each time, not an equal one.
  EXPECT_EQ(&LumoLogger::log(), &LumoLogger::log());
}

TEST_F(LoggerTest, DebugDumpsTheValueWithAQuestionMark) {
  LumoLogger::log().debug(QStringLiteral("x"));
  LumoLogger::log().debug(12.5);
  LumoLogger::log().debug(42);
  LumoLogger::log().debug(true);
  LumoLogger::log().debug(Value{{"b", Value(1)}, {"a", Value("t")}});

  const auto lines = seen();
  ASSERT_EQ(lines.size(), 5u);
  // The question mark stands where debugDump writes the expression, as a function gets just the
  // value. The object was built with b before a and is expected with a first, so its keys come out
  // in sorted order.
  const QString expected[] = {QStringLiteral("••• ? = x"), QStringLiteral("••• ? = 12.5"), QStringLiteral("••• ? = 42"),
                              QStringLiteral("••• ? = true"), QStringLiteral("••• ? = {\"a\":\"t\",\"b\":1}")};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].level, 16);
    EXPECT_FALSE(lines[i].context.has_value());
    EXPECT_EQ(lines[i].message, expected[i]);
  }
}

TEST_F(LoggerTest, DebugDumpWritesTheExpressionText) {
  const int net = 3;
  // The dump must stay on the line right after this one, because __LINE__ + 1 is the line number
  // it is expected to report.
  const int line = __LINE__ + 1;
  debugDump(net * 2);
  const SeenLine seenLine = only();
  EXPECT_EQ(seenLine.message, QStringLiteral("••• net * 2 = 6"));
  EXPECT_EQ(seenLine.level, 16);
  EXPECT_EQ(seenLine.line, line);
}

TEST_F(LoggerTest, FailedSoftAssertionLogsAWarningAndExecutionContinues) {
  bool continued = false;
  // Taken directly above the assertion for the same reason as in the dump test: nothing may come
  // between the two lines.
  const int line = __LINE__ + 1;
  QD_SOFT_ASSERT(1 + 1 == 3);
  continued = true;

  EXPECT_TRUE(continued);
  const SeenLine seenLine = only();
  EXPECT_EQ(seenLine.level, 2);
  EXPECT_FALSE(seenLine.context.has_value());
  EXPECT_EQ(seenLine.line, line);
  // The comparison stops after the index of the first stack frame, since the frames themselves
  // differ from build to build.
  const QString expectedStart =
      QStringLiteral("An important assertion did fail. Please send this error.\n\n\tExpr:  1 + 1 == 3\n"
                     "\tFile:  <log_test.cpp:%1>\n"
                     "\tFunc:  LoggerTest_FailedSoftAssertionLogsAWarningAndExecutionContinues_Test::TestBody\n"
                     "\tStack: \n\t\t0 ")
          .arg(line);
  EXPECT_TRUE(seenLine.message.startsWith(expectedStart)) << seenLine.message.toStdString();
  // The stack reaches down to the test runner.
  EXPECT_GT(seenLine.message.count(QStringLiteral("\n\t\t")), 3);
}

TEST_F(LoggerTest, SoftAssertionUsesTheGivenMessageAndIsSilentWhenTrue) {
  QD_SOFT_ASSERT(2 > 1);
  QD_SOFT_ASSERT_MSG(true, QStringLiteral("never"));
  // Checked before the failing assertion below, so that only() then finds that one line and
  // nothing left over from the true ones.
  EXPECT_TRUE(seen().empty());

  QD_SOFT_ASSERT_MSG(false, QStringLiteral("Totals differ"));
  // The given text takes the place of the default first sentence; the expression still follows it.
  EXPECT_TRUE(only().message.startsWith(QStringLiteral("Totals differ\n\n\tExpr:  false\n")));
}

TEST_F(LoggerTest, FatalEntryIsMarkedAtLevelOne) {
  LumoLog::shared().logFatal(QStringLiteral("std::bad_alloc"), "/src/store.cpp", "Store::save", 7, std::nullopt);
  const SeenLine seenLine = only();
  // This is the same level that error() gives, so the fatal field is what tells the two kinds of
  // entry apart.
  EXPECT_EQ(seenLine.level, 1);
  EXPECT_TRUE(seenLine.fatal);
  EXPECT_EQ(seenLine.message, QStringLiteral("std::bad_alloc"));
}

TEST_F(LoggerTest, LinesReachTheLogFileWithTimeLevelPlaceAndFunction) {
  const int line = __LINE__ + 1;
  LumoLogger::log().warn(QStringLiteral("disk almost full"));

  QFile file(LumoLog::shared().pathOfCurrentLogFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  EXPECT_TRUE(file.fileName().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
  // The file ends with a line break. Without SkipEmptyParts the last element would be the empty
  // text after it.
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  const QString last = lines.last();
  // The stamp changes with each run, so the fixed part is compared as a tail and the stamp is
  // parsed on its own below.
  const QString expectedTail =
      QStringLiteral(" WARNING log_test.cpp:%1 LoggerTest_LinesReachTheLogFileWithTimeLevelPlaceAndFunction_Test::TestBody"
                     " disk almost full")
          .arg(line);
  EXPECT_TRUE(last.endsWith(expectedTail)) << last.toStdString();
  // Section 0 is the text before the first space, which is the whole stamp because the ISO form
  // has no space in it.
  const QDateTime stamp = QDateTime::fromString(last.section(u' ', 0, 0), Qt::ISODateWithMs);
  ASSERT_TRUE(stamp.isValid()) << last.toStdString();
  EXPECT_LT(std::abs(stamp.secsTo(QDateTime::currentDateTime())), 60);
}

// Every part of a line in its place: an unnamed level as its number, the fatal mark, a
// context (an empty one too) in brackets, the message in UTF-8.
TEST_F(LoggerTest, LinesReachTheLogFileWithEachPartInPlace) {
  struct Case {
    int level;
    bool fatal;
    std::optional<QString> context;
    // %1 is filled with the UUID of the round. The path passed in is /src/a/store.cpp, so the tail
    // also shows that the directory is dropped.
    const char* expectedTail;
  };
  const Case cases[] = {
      {kLogError, false, QStringLiteral("ctx"), " ERROR store.cpp:88 Store::save [ctx] disk \u00e9 %1"},
      {kLogError, true, std::nullopt, " ERROR FATAL store.cpp:88 Store::save disk \u00e9 %1"},
      {3, false, std::nullopt, " 3 store.cpp:88 Store::save disk \u00e9 %1"},
      {kLogInfo, false, QString(""), " INFO store.cpp:88 Store::save [] disk \u00e9 %1"},
  };
  for (const Case& c : cases) {
    // A new mark for each round keeps a line from an earlier round or run from matching by
    // accident.
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString message = QStringLiteral("disk \u00e9 ") + run;
    if (c.fatal) {
      LumoLog::shared().logFatal(message, "/src/a/store.cpp", "Store::save", 88, c.context);
    } else {
      LumoLog::shared().logLevel(c.level, "/src/a/store.cpp", "Store::save", 88, c.context, message);
    }
    QFile file(LumoLog::shared().pathOfCurrentLogFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    // Compared as bytes, so the accented letter must be in the file as UTF-8, and the added line
    // break shows that the line was ended.
    const QByteArray expected = QString::fromUtf8(c.expectedTail).arg(run).toUtf8() + '\n';
    EXPECT_TRUE(all.endsWith(expected)) << all.right(200).toStdString();
    // Drops the final line break and takes what follows the one before it. In a file with a single
    // line lastIndexOf gives -1, so mid(0) keeps all of it.
    const QByteArray last = all.left(all.size() - 1).mid(all.left(all.size() - 1).lastIndexOf('\n') + 1);
    EXPECT_TRUE(QDateTime::fromString(QString::fromUtf8(last.left(last.indexOf(' '))), Qt::ISODateWithMs).isValid())
        << last.toStdString();
  }
}


// Detail lines may wait to be written, but they reach the file in their order, ahead of the
// next line that matters, and whoever asks for the file finds them all.
TEST_F(LoggerTest, DetailLinesReachTheLogFileInOrder) {
  const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // Asks for the path and opens the file anew on each call, since asking is what brings waiting
  // lines into the file.
  auto linesOfRun = [&] {
    QFile file(LumoLog::shared().pathOfCurrentLogFile());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList messages;
    // Lines of other tests are left out by the UUID. The last two space-separated fields are kept,
    // so a line ending in "<run> d1" becomes "<run> d1" without stamp, level and place.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
      if (line.contains(run)) messages << line.section(u' ', -2);
    return messages;
  };
  LumoLogger::log().log(run + QStringLiteral(" d1"), kLogDebug);
  LumoLogger::log().log(run + QStringLiteral(" t2"), kLogTrace);
  EXPECT_EQ(linesOfRun(), (QStringList{run + " d1", run + " t2"})) << "asking for the file writes what waits";
  LumoLogger::log().log(run + QStringLiteral(" d3"), kLogDebug);
  LumoLogger::log().info(run + QStringLiteral(" i4"));
  // Writes d5 to d2004, which is 2000 lines; with d1, t2, d3 and i4 before them the file must hold
  // 2004 for this run.
  for (int i = 5; i < 2005; ++i) LumoLogger::log().log(run + QStringLiteral(" d%1").arg(i), kLogDebug);
  const QStringList lines = linesOfRun();
  ASSERT_EQ(lines.size(), 2004);
  EXPECT_EQ(lines.mid(0, 5), (QStringList{run + " d1", run + " t2", run + " d3", run + " i4", run + " d5"}));
  EXPECT_EQ(lines.last(), run + " d2004");
}
// The stamp reads as Qt writes the same instant at the same offset, across day, month and
// year boundaries, half and quarter hours, and both signs.
TEST(LogTimestampTest, ReadsAsQtWritesTheInstantAtItsOffset) {
  // The 7 ms instant checks that milliseconds are padded to 007, and the leap day at 12:30 that
  // missing ones read 000.
  const QDateTime instants[] = {
      QDateTime(QDate(2024, 3, 31), QTime(9, 15, 2, 345), Qt::UTC),
      QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
      QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0, 7), Qt::UTC),
      QDateTime(QDate(2024, 2, 29), QTime(12, 30), Qt::UTC),
  };
  // Offsets in seconds: 19800 is +05:30, 20700 is +05:45 and -34200 is -09:30. With 50400, or
  // +14:00, the last millisecond of 2024 in UTC reads as 13:59:59.999 on 1 January 2025.
  const int offsets[] = {0, 3600, 7200, -18000, 19800, 20700, -34200, 50400, -43200};
  for (const QDateTime& instant : instants)
    for (int offset : offsets)
      EXPECT_EQ(logTimestamp(instant, offset).toStdString(),
                instant.toOffsetFromUtc(offset).toString(Qt::ISODateWithMs).toStdString())
          << offset;
}

TEST_F(LoggerTest, HandlerThatLogsDoesNotFeedItself) {
  std::atomic<int> calls = 0;
  const int id = LumoLog::shared().addHandler([&calls](const LogLine&) {
    ++calls;
    LumoLogger::log().info(QStringLiteral("from inside a handler"));
  });
  LumoLogger::log().info(QStringLiteral("outside"));
  // The handler refers to the local counter, so it has to go before the test returns.
  LumoLog::shared().removeHandler(id);
  EXPECT_EQ(calls, 1);
  // The fixture's handler also sees just the outer line: what is logged inside a handler reaches
  // neither of the two.
  EXPECT_EQ(seen().size(), 1u);
}

TEST_F(LoggerTest, ConcurrentLinesAllArrive) {
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLinesEach; ++i) LumoLogger::log().trace(QStringLiteral("thread %1 line %2").arg(t).arg(i));
    });
  }
  // Joining first makes the count final: 8 threads with 200 lines each give 1600.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(seen().size(), static_cast<size_t>(kThreads * kLinesEach));
}

TEST(BareFunctionName, StripsReturnTypeParametersAndNamespace) {
  struct Case {
    const char* full;
    const char* bare;
  };
  // These names defeat a cut at the first space or bracket: a return type can hold template
  // arguments with commas and spaces, the bracket of operator< opens nothing, and the space in
  // operator bool belongs to the name. The class is kept while qd and the anonymous namespace go,
  // and a lambda takes the name of the function around it.
  const Case cases[] = {
      {"void qd::Foo::bar(int) const", "Foo::bar"},
      {"int main(int, char**)", "main"},
      {"void bar()", "bar"},
      {"qd::Foo::Foo(const QString&)", "Foo::Foo"},
      {"std::map<int, std::vector<int> > qd::index(const std::map<int, int>&)", "index"},
      {"bool qd::Foo::operator==(const qd::Foo&) const", "Foo::operator=="},
      {"bool qd::operator<(const A&, const A&)", "operator<"},
      {"qd::Foo::operator bool() const", "Foo::operator bool"},
      {"void qd::Box<T>::put(T) [with T = std::pair<int, int>]", "Box<T>::put"},
      {"qd::Foo::bar(int)::<lambda(const QString&)>", "Foo::bar"},
      {"virtual void {anonymous}::Suite_Case_Test::TestBody()", "Suite_Case_Test::TestBody"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(bareFunctionName(c.full), QByteArray(c.bare)) << c.full;
}

// The flag is read once per process; only this test reads it, so its first read sees the
// value set here.
TEST(DebugMode, IsReadOnceAndNotChangedByLaterDefaults) {
  UserDefaults::standard().setValue(QStringLiteral("Debug"), true);
  EXPECT_TRUE(isDebugMode());
  UserDefaults::standard().setValue(QStringLiteral("Debug"), false);
  EXPECT_TRUE(isDebugMode());
  // Takes the key out again, so the stored value does not outlast the test.
  UserDefaults::standard().remove(QStringLiteral("Debug"));
}

}  // namespace
}  // namespace qd
