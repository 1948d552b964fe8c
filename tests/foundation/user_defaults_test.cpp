/*
 * Checks a settings store that keeps typed values in a file and answers from three layers: the
 * stored value, then a registered default, then the fallback given to the getter. Tests that care
 * about the file write through one instance, destroy it and read through a new one, so that memory
 * cannot supply the answer. The last test moves the process-wide standard instance to another file
 * and has to move it back for the tests that share it.
 */
#include "platform/kit/user_defaults.h"

#include "platform/kit/log.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace qd {
namespace {

// Google Test builds a new fixture for each test, so every test gets its own folder, which is
// removed together with the fixture.
class UserDefaultsTest : public ::testing::Test {
 protected:
  QString path() const { return dir_.filePath(QStringLiteral("defaults.ini")); }
  // Each call makes a separate instance on the same path, which lets a test play a later run of
  // the program.
  std::unique_ptr<UserDefaults> open() const { return std::make_unique<UserDefaults>(path()); }

  QTemporaryDir dir_;
};

TEST_F(UserDefaultsTest, StoredValueBeatsRegisteredDefaultWhichBeatsFallback) {
  auto defaults = open();
  defaults->registerDefaults({{QStringLiteral("Both"), Value(1)}, {QStringLiteral("OnlyRegistered"), Value(2)}});
  defaults->setValue(QStringLiteral("Both"), Value(10));

  EXPECT_EQ(defaults->intValue(QStringLiteral("Both"), 99), 10);
  EXPECT_EQ(defaults->intValue(QStringLiteral("OnlyRegistered"), 99), 2);
  EXPECT_EQ(defaults->intValue(QStringLiteral("Neither"), 99), 99);
  EXPECT_TRUE(defaults->value(QStringLiteral("Neither")).isMissing());
  EXPECT_TRUE(defaults->contains(QStringLiteral("Both")));
  // Only stored values count as contained; a registered default does not.
  EXPECT_FALSE(defaults->contains(QStringLiteral("OnlyRegistered")));

  defaults->remove(QStringLiteral("Both"));
  // Removing the stored 10 uncovers the registered 1, which still comes before the fallback 99.
  EXPECT_EQ(defaults->intValue(QStringLiteral("Both"), 99), 1);
}

TEST_F(UserDefaultsTest, StoredValueOfTheWrongKindFallsThroughToTheRegisteredDefault) {
  auto defaults = open();
  defaults->registerDefaults({{QStringLiteral("Columns"), Value(ValueArray{Value("date")})}});
  defaults->setValue(QStringLiteral("Columns"), Value("not a list"));
  // The stored text is no array, so the getter passes over it to the registered list. The ASSERT
  // keeps the index below in range.
  ASSERT_EQ(defaults->arrayValue(QStringLiteral("Columns")).size(), 1u);
  EXPECT_EQ(defaults->arrayValue(QStringLiteral("Columns"))[0], Value("date"));
  // The text was skipped, not lost: a getter of the fitting kind still returns it.
  EXPECT_EQ(defaults->stringValue(QStringLiteral("Columns")), QStringLiteral("not a list"));
}

TEST_F(UserDefaultsTest, ValuesKeepTheirKindAcrossInstances) {
  // These values would expose a lossy format. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold; "0042" would lose its zeros as a number; "true" could return as a bool; and the awkward
  // text has quotes, a line break and other characters with a meaning in INI files.
  const std::pair<QString, Value> cases[] = {
      {QStringLiteral("bool"), Value(true)},
      {QStringLiteral("int"), Value(int64_t{9007199254740993})},
      {QStringLiteral("negative"), Value(-7)},
      {QStringLiteral("double"), Value(0.1)},
      {QStringLiteral("textLikeBool"), Value("true")},
      {QStringLiteral("textLikeNumber"), Value("0042")},
      {QStringLiteral("awkwardText"), Value("a, \"b\" ; c=d\n[e]\\ é")},
      {QStringLiteral("empty"), Value("")},
      {QStringLiteral("null"), Value::null()},
      {QStringLiteral("array"), Value(ValueArray{Value(1), Value("two"), Value(false)})},
      {QStringLiteral("group/nested"), Value{{"rate", Value(19)}, {"names", Value(ValueArray{Value("x")})}}},
  };
  {
    auto writer = open();
    for (const auto& [key, value] : cases) writer->setValue(key, value);
  }
  auto reader = open();
  for (const auto& [key, value] : cases) EXPECT_EQ(reader->value(key), value) << key.toStdString();
}

TEST_F(UserDefaultsTest, DecimalsAndDatesReadBackThroughTheirGetters) {
  const QDateTime when = QDateTime::fromString(QStringLiteral("2024-03-31T10:15:30.123Z"), Qt::ISODateWithMs);
  {
    auto writer = open();
    writer->setValue(QStringLiteral("Amount"), Value(*Decimal::fromString(u"1234.50")));
    writer->setValue(QStringLiteral("LastCheck"), Value(when));
  }
  auto reader = open();
  // Trailing zeros do not count in the comparison: 1234.50 was stored and equals 1234.5.
  EXPECT_EQ(reader->decimalValue(QStringLiteral("Amount")), Decimal::fromString(u"1234.5"));
  EXPECT_EQ(reader->dateValue(QStringLiteral("LastCheck")), when);
  // A value of the wrong kind gives an invalid date, while the decimal getter reports a missing
  // one as an empty optional.
  EXPECT_FALSE(reader->dateValue(QStringLiteral("Amount")).isValid());
  EXPECT_FALSE(reader->decimalValue(QStringLiteral("Missing")).has_value());
}

TEST_F(UserDefaultsTest, HandEditedFileIsReadTolerantly) {
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Text typed by hand carries no kind, so the getter decides how to read it: "true" and "1" both
  // count as true.
  file.write("[General]\nDebug=true\nZoom=1\nGreeting=hello there\n");
  // Closing writes out buffered text before the store opens the file.
  file.close();
  auto defaults = open();
  EXPECT_TRUE(defaults->boolValue(QStringLiteral("Debug")));
  EXPECT_TRUE(defaults->boolValue(QStringLiteral("Zoom")));
  EXPECT_EQ(defaults->stringValue(QStringLiteral("Greeting")), QStringLiteral("hello there"));
}

TEST_F(UserDefaultsTest, ChangedIsEmittedOnlyForRealChanges) {
  auto defaults = open();
  // Attached before the first write, as a spy records only signals sent after it is connected.
  QSignalSpy spy(defaults.get(), &UserDefaults::changed);
  defaults->setValue(QStringLiteral("Theme"), Value("dark"));
  defaults->setValue(QStringLiteral("Theme"), Value("dark"));
  defaults->setValue(QStringLiteral("Theme"), Value("light"));
  defaults->remove(QStringLiteral("Theme"));
  defaults->remove(QStringLiteral("Theme"));
  defaults->setValue(QStringLiteral("Other"), Value());  // missing: nothing stored, nothing to remove
  defaults->registerDefaults({{QStringLiteral("Theme"), Value("system")}});

  // The three are the first "dark", the change to "light" and the first removal. The repeated
  // write, the second removal, the missing value and the registered default send nothing.
  ASSERT_EQ(spy.count(), 3);
  for (const auto& arguments : spy) EXPECT_EQ(arguments.at(0).toString(), QStringLiteral("Theme"));
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  auto defaults = open();
  constexpr int kThreads = 4;
  constexpr int kKeysEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < kKeysEach; ++i) {
        const QString key = QStringLiteral("k%1_%2").arg(t).arg(i);
        // Keys and values are unique to thread and step: k3_7 holds 3007. No other thread can
        // therefore explain a wrong read on the next line.
        defaults->setValue(key, Value(t * 1000 + i));
        EXPECT_EQ(defaults->intValue(key), t * 1000 + i);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // All writers are joined by now, so nothing uses the instance any more, and the reader below
  // depends on the file alone.
  defaults.reset();
  auto reader = open();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kKeysEach; ++i) EXPECT_EQ(reader->intValue(QStringLiteral("k%1_%2").arg(t).arg(i)), t * 1000 + i);
  }
}

TEST_F(UserDefaultsTest, UnwritableFileIsReportedAndTheValueStaysReadable) {
  // An ordinary file stands where the parent folder would have to be, so the settings file cannot
  // be created, whatever rights the user has.
  QFile blocker(dir_.filePath(QStringLiteral("blocker")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  UserDefaults defaults(dir_.filePath(QStringLiteral("blocker/defaults.ini")));  // a file as parent folder

  std::vector<QString> warnings;
  // The handler refers to a local vector and must be removed before that goes away. Removing it
  // right after the write also limits the count to that write.
  const int id = LumoLog::shared().addHandler([&warnings](const LogLine& line) {
    if (line.level == kLogWarning) warnings.push_back(line.message);
  });
  defaults.setValue(QStringLiteral("Name"), Value("kept"));
  LumoLog::shared().removeHandler(id);

  // One failed write gives one warning, and the ASSERT keeps the index below in range.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("blocker/defaults.ini")));
  EXPECT_EQ(defaults.stringValue(QStringLiteral("Name")), QStringLiteral("kept"));
}

TEST_F(UserDefaultsTest, StandardInstanceCanBePointedAtAnotherFile) {
  UserDefaults& standard = UserDefaults::standard();
  const QString before = standard.filePath();
  // Holds only if the test process runs with this variable naming the standard file and no earlier
  // test has left the instance elsewhere.
  EXPECT_EQ(before, qEnvironmentVariable("QUILLDESK_DEFAULTS_FILE"));

  UserDefaults::setStandardFile(path());
  // The object stays the same and only its file changes, so references taken earlier remain
  // usable.
  EXPECT_EQ(&UserDefaults::standard(), &standard);
  EXPECT_EQ(standard.filePath(), path());
  standard.setValue(QStringLiteral("Marker"), Value(5));
  // The write must be visible to a separate instance at once, while the standard one is still
  // open.
  EXPECT_EQ(open()->intValue(QStringLiteral("Marker")), 5);

  UserDefaults::setStandardFile(before);
  // Values belong to the file and not to the object, so the marker must not follow the move back.
  EXPECT_FALSE(standard.contains(QStringLiteral("Marker")));
}

}  // namespace
}  // namespace qd
