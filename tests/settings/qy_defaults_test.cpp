/*
 * Tests the typed settings object against the process-wide standard store, which the fixture
 * points at a new ini file before each test. Values written through one instance, through the
 * store itself or by a click on a bound check box must reach the other readers. The last two tests
 * run the defaults setup first and then compare the pane's values with the recogniser's settings,
 * once for a new file and once for a file that an earlier launch has already upgraded.
 */
#include "settings/qy_defaults.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "import/ocr/qy_vision_ocr.h"
#include "platform/kit/user_defaults.h"
#include "platform/ocr/ocr_languages.h"
#include "settings/property_binding.h"
#include "settings/setup_defaults.h"

namespace qd {
namespace {

class QyDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The standard store is shared by the whole process; without its own file a test would read
    // what the one before it had stored.
    UserDefaults::setStandardFile(dir_.filePath(QStringLiteral("defaults.ini")));
  }
  QTemporaryDir dir_;
};

TEST_F(QyDefaultsTest, NothingStoredOrRegisteredReadsTheFallbacks) {
  const QyDefaults defaults;
  EXPECT_FALSE(defaults.beta());
  EXPECT_TRUE(defaults.reminderActive());
  EXPECT_EQ(defaults.reminderEndOf(), 0);
  EXPECT_EQ(defaults.reminderPeriod(), 0);
  EXPECT_EQ(defaults.language(), QStringLiteral("en-US"));
  EXPECT_TRUE(defaults.guessLanguage());
  EXPECT_TRUE(defaults.bestRecognition());
  // One table with the recogniser, which corrects nothing unless asked.
  EXPECT_FALSE(defaults.languageCorrection());
}

TEST_F(QyDefaultsTest, RegisteredValuesBeatTheFallbacks) {
  // Both values are the opposite of the fallbacks tested above, so a lookup that skipped the
  // registered values would fail here.
  UserDefaults::standard().registerDefaults(
      {{QStringLiteral("Beta"), Value(true)}, {QStringLiteral("VisionBest"), Value(false)}});
  const QyDefaults defaults;
  EXPECT_TRUE(defaults.beta());
  EXPECT_FALSE(defaults.bestRecognition());
}

TEST_F(QyDefaultsTest, AWriteOfOneInstanceShowsInAControlBoundToAnother) {
  QyDefaults a;
  QyDefaults b;
  QCheckBox box;
  ASSERT_TRUE(bindProperty(&box, &b, "guessLanguage"));
  EXPECT_TRUE(box.isChecked());

  a.setGuessLanguage(false);
  EXPECT_EQ(UserDefaults::standard().value(QStringLiteral("VisionGuessLanguage")), Value(false));
  EXPECT_FALSE(box.isChecked());
  EXPECT_FALSE(b.guessLanguage());

  // A write on another thread reaches the control through the event loop.
  std::thread([] { UserDefaults::standard().setValue(QStringLiteral("VisionGuessLanguage"), Value(true)); }).join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box.isChecked(); }, 5000));

  // The user's click stores at once.
  box.click();
  EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("VisionGuessLanguage"), true));
  EXPECT_FALSE(a.guessLanguage());
}

TEST_F(QyDefaultsTest, ChangesOfOtherKeysAnnounceNothing) {
  QyDefaults defaults;
  QSignalSpy guess(&defaults, &QyDefaults::guessLanguageChanged);
  QSignalSpy period(&defaults, &QyDefaults::reminderPeriodChanged);
  UserDefaults::standard().setValue(QStringLiteral("SidebarVisible"), Value(false));
  UserDefaults::standard().setValue(QStringLiteral("ReminderPeriod"), Value(2));
  EXPECT_EQ(guess.count(), 0);
  EXPECT_EQ(period.count(), 1);
  EXPECT_EQ(defaults.reminderPeriod(), 2);
}

// What the pane shows must be what recognition does.
void expectPaneEqualsRecognition() {
  const QyDefaults pane;
  const OcrSettings settings = qyVisionOCR::currentSettings();
  // The pane holds a code such as "en-US" while recognition takes Tesseract's languages, so the
  // pane's pair is converted before comparing.
  EXPECT_EQ(settings.languages, tesseractLanguagesFor(pane.language(), pane.guessLanguage()));
  EXPECT_EQ(settings.level == OcrLevel::Accurate, pane.bestRecognition());
  EXPECT_EQ(settings.languageCorrection, pane.languageCorrection());
  // Fixed values are checked too, because the comparisons above would still pass if both sides had
  // drifted together.
  EXPECT_EQ(pane.language(), QStringLiteral("en-US"));
  EXPECT_TRUE(pane.guessLanguage());
  EXPECT_TRUE(pane.bestRecognition());
  EXPECT_FALSE(pane.languageCorrection());
}

TEST_F(QyDefaultsTest, FreshUsersPaneValuesEqualTheRecognitionSettings) {
  setupDefaults();
  expectPaneEqualsRecognition();
}

// After the upgrade launch "VisionGuessLanguage" is neither stored nor registered.
TEST_F(QyDefaultsTest, PaneValuesEqualTheRecognitionSettingsOnLaterLaunches) {
  const QString file = dir_.filePath(QStringLiteral("upgraded.ini"));
  {
    // This store is gone before the same file is opened as the standard one, so what it merely
    // registered is lost, as after a restart.
    UserDefaults firstLaunch(file);
    setupDefaults(firstLaunch);
  }
  UserDefaults::setStandardFile(file);
  setupDefaults();
  // Guards the premise: with the key stored or registered, this test would only repeat the fresh
  // user's case.
  ASSERT_FALSE(UserDefaults::standard().value(QStringLiteral("VisionGuessLanguage")).isBool());
  expectPaneEqualsRecognition();
}

}  // namespace
}  // namespace qd
