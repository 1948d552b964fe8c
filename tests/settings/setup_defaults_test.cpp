/*
 * Checks what setupDefaults() writes to the settings file, what it only registers in memory, and
 * what it leaves alone on an upgrade and on later launches. Most tests play several launches over
 * one ini file: each launch() builds a new store on the same path, so a value seen by a second
 * store must have reached the file, while registered values stay with the store that registered
 * them. The last two tests set up the process-wide state they depend on themselves, namely the
 * squeeze presets and the standard store.
 */
#include "settings/setup_defaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "pdf/smart_pdf_squeeze_mode.h"
#include "platform/kit/log.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/user_defaults.h"
#include "settings/app_defaults_keys.h"

namespace qd {
namespace {

using K = AppDefaultsKey;

class SetupDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    logHandler_ = LumoLog::shared().addHandler([this](const LogLine& line) {
      if (line.level == kLogWarning) warnings_.append(line.message);
    });
  }
  // The handler captures this, so left in the shared log it would be called on a destroyed
  // fixture.
  void TearDown() override { LumoLog::shared().removeHandler(logHandler_); }

  QString path() const { return dir_.filePath(QStringLiteral("defaults.ini")); }
  // A new process's view of the file: nothing registered yet.
  std::unique_ptr<UserDefaults> launch() const { return std::make_unique<UserDefaults>(path()); }

  QTemporaryDir dir_;
  QStringList warnings_;
  int logHandler_ = 0;
};

TEST_F(SetupDefaultsTest, FreshUserGetsTheLayoutTwoValuesStored) {
  auto defaults = launch();
  setupDefaults(*defaults);

  auto stored = launch();  // only what reached the file
  EXPECT_EQ(stored->value(K::AppUserDefaultsVersion), Value(2));
  EXPECT_EQ(stored->value(K::SidebarVisible), Value(true));
  EXPECT_EQ(stored->value(K::VisionBest), Value(true));
  EXPECT_EQ(stored->value(K::VisionLangCorrection), Value(false));
  EXPECT_EQ(stored->value(K::VisionLanguage), Value("en-US"));
  EXPECT_EQ(stored->value(K::OCREngine), Value(0));
  EXPECT_EQ(stored->value(K::OCRLanguages), Value("eng"));
  EXPECT_EQ(stored->value(K::ScreenshotOrderOut), Value(false));
  EXPECT_FALSE(stored->contains(K::SqueezeMode));
  EXPECT_FALSE(stored->contains(K::SqueezeModeDefinitions));
  // Registered for the upgrade launch, never copied.
  EXPECT_FALSE(stored->contains(K::VisionGuessLanguage));
  // Read from the store that ran the setup, since registered values live there and not in the
  // file.
  EXPECT_TRUE(defaults->boolValue(K::VisionGuessLanguage));
  EXPECT_EQ(defaults->value(K::LimitPageSize), Value(0));
  EXPECT_EQ(SmartPDFSqueezeMode::presets().size(), 3u);
}

TEST_F(SetupDefaultsTest, UpgradeKeepsWhatTheUserHadChosen) {
  {
    auto old = launch();
    // Version 1 makes the next launch an upgrade to 2. VisionBest is false here because a fresh
    // user gets true, so an overwrite would show.
    old->setValue(K::AppUserDefaultsVersion, Value(1));
    old->setValue(K::VisionBest, Value(false));
    old->setValue(K::VisionLanguage, Value("de-DE"));
    old->setValue(K::SqueezeMode, Value("medium"));
  }
  auto defaults = launch();
  setupDefaults(*defaults);
  auto stored = launch();
  EXPECT_EQ(stored->value(K::AppUserDefaultsVersion), Value(2));
  EXPECT_EQ(stored->value(K::VisionBest), Value(false));
  EXPECT_EQ(stored->value(K::VisionLanguage), Value("de-DE"));
  EXPECT_EQ(stored->value(K::SqueezeMode), Value("medium"));
}

TEST_F(SetupDefaultsTest, LaterCallsAndLaunchesChangeNoStoredValue) {
  // The temporary store ends with this statement and takes its registered values along; only the
  // file carries over to the next launch.
  setupDefaults(*launch());
  auto again = launch();
  again->setValue(K::OCRLanguages, Value("deu"));
  int changes = 0;
  // Connected after the write of "deu", so only writes made by the two setup calls are counted.
  QObject::connect(again.get(), &UserDefaults::changed, [&changes] { ++changes; });
  setupDefaults(*again);
  setupDefaults(*again);
  EXPECT_EQ(changes, 0);

  // The later launch registers step three's values and the stored languages, not the
  // upgrade's recognition pair.
  EXPECT_TRUE(again->boolValue(K::VisionBest));
  // The fallback passed is the opposite of the stored value, so false must come from the store. On
  // the next line the fallback itself comes back, which shows that nothing is registered for that
  // key.
  EXPECT_FALSE(again->boolValue(K::VisionLangCorrection, true));
  EXPECT_FALSE(again->boolValue(K::VisionGuessLanguage, false));
  // Removing the stored text uncovers the registered one. It is "deu", the text stored when the
  // setup ran, and not a fresh user's "eng".
  again->remove(K::OCRLanguages);
  EXPECT_EQ(again->stringValue(K::OCRLanguages), QStringLiteral("deu"));
}

TEST_F(SetupDefaultsTest, StoredSqueezeModesReplaceTheListOrAreLoggedWhenUnreadable) {
  struct Case {
    const char* json;
    size_t modes;
    bool warned;
  };
  // An empty array is a valid list and leaves no presets. An object instead of an array, or the
  // unknown colour "sepia", keeps the three built-in ones and logs a warning.
  const Case cases[] = {
      {"[]", 0, false},
      {"{\"id\":\"x\"}", 3, true},
      {"[{\"id\":\"fax\",\"title\":\"Fax\",\"dpi\":100,\"quality\":40,\"colors\":\"blackAndWhite\","
       "\"method\":\"best\"}]",
       1, false},
      {"[{\"id\":\"fax\",\"title\":\"Fax\",\"dpi\":100,\"quality\":40,\"colors\":\"sepia\",\"method\":\"best\"}]", 3,
       true},
  };
  const SmartPDFSqueezeModeList builtIn = SmartPDFSqueezeMode::presets();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Presets outlive a case, and so does the file. Without this reset the second case would start
    // from the empty list of the first and find 0 modes instead of 3.
    SmartPDFSqueezeMode::setPresets(builtIn);
    QFile::remove(path());
    warnings_.clear();
    auto defaults = launch();
    defaults->setValue(K::SqueezeModeDefinitions, Value(QByteArray(c.json)));
    setupDefaults(*defaults);
    EXPECT_EQ(SmartPDFSqueezeMode::presets().size(), c.modes);
    EXPECT_EQ(warnings_.filter(QStringLiteral("Squeeze mode read error: ")).size(), c.warned ? 1 : 0);
  }
}

TEST_F(SetupDefaultsTest, LanguagesFollowTheNotificationAndOneObserverServesEveryCall) {
  UserDefaults::setStandardFile(path());
  UserDefaults& standard = UserDefaults::standard();
  setupDefaults();
  setupDefaults();
  setupDefaults();

  // Each observer would store the text again after the handler below moved it away.
  int storedTexts = 0;
  const QMetaObject::Connection spy = QObject::connect(&standard, &UserDefaults::changed, [&](const QString& key) {
    // The write of "moved" below is itself a change of this key; this check ends it there instead
    // of recursing.
    if (key != K::OCRLanguages || standard.stringValue(key) != QStringLiteral("deu+eng")) return;
    ++storedTexts;
    standard.setValue(key, Value("moved"));
  });
  NotificationCenter::defaultCenter().post(kLumoOCRDidUpdateLanguages, nullptr,
                                           {{QStringLiteral("object"), Value("deu+eng")}});
  QCoreApplication::processEvents();
  // The standard store outlives this test, while the lambda refers to its local variables.
  QObject::disconnect(spy);
  EXPECT_EQ(storedTexts, 1);

  // A post without an object removes the stored text, so the read below falls back to the
  // registered one.
  NotificationCenter::defaultCenter().post(kLumoOCRDidUpdateLanguages);
  EXPECT_FALSE(standard.contains(K::OCRLanguages));
  // Step seven registered what was stored then: the fresh user's "eng".
  EXPECT_EQ(standard.stringValue(K::OCRLanguages), QStringLiteral("eng"));
}

}  // namespace
}  // namespace qd
