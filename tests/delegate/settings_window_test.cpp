// The application settings window and its General and Text recognition panes.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include "app/delegate/settings_window.h"
#include "delegate_fixture.h"
#include "platform/kit/user_defaults.h"
#include "settings/app/general_pane.h"
#include "settings/app/ocr_pane.h"
#include "uikit/localize.h"

namespace qd::testing {
namespace {

// Tests the application settings window, its two panes and the way their choices reach
// UserDefaults. SetUp points the standard defaults at a file in a temporary folder and has
// VXAppDelegate register the default values, so a test begins with nothing stored. Most tests
// build a pane directly, find its widgets by object name, act on them and read the defaults back.
// The last one opens the window through a delegate, twice.
class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before initialize, which is given the standard defaults and would otherwise work on
    // another file.
    UserDefaults::setStandardFile(dir_.filePath(QStringLiteral("defaults.ini")));
    // The version matters: 0.1.0 is no beta, so the beta switch starts off.
    VXAppDelegate::initialize(UserDefaults::standard(), QStringLiteral("0.1.0"));
    // The folder must exist before the pictures are taken, as saving an image does not create it
    // and would return false.
    QDir().mkpath(QStringLiteral(QUILLDESK_ARTIFACTS));
  }
  // Looks a widget up by both object name and type, and reports the name when nothing fits, so a
  // renamed widget is easy to spot.
  template <typename T>
  static T* child(QWidget* pane, const char* name) {
    T* found = pane->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
  }
  // Chooses entry index of the picker as the user does.
  static void pick(QComboBox* picker, int index) {
    // Both steps are needed: setCurrentIndex does not emit activated, which Qt keeps for choices
    // made by the user, so the signal is sent by hand.
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
  }
  QTemporaryDir dir_;
};

using SettingsWindow_ = SettingsWindowTest;

TEST_F(SettingsWindow_, ShowsGeneralThenTextRecognitionOverExclusiveToolbarActions) {
  std::unique_ptr<SettingsWindow> window(makeApplicationSettingsWindow());
  const QList<QAction*> actions = window->toolBar()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->objectName(), QStringLiteral("general"));
  EXPECT_EQ(actions[1]->objectName(), QStringLiteral("ocr"));
  EXPECT_EQ(window->currentPane(), QStringLiteral("general"));
  EXPECT_TRUE(actions[0]->isChecked());
  window->show();
  EXPECT_TRUE(window->grab().save(QStringLiteral(QUILLDESK_ARTIFACTS "/settings-general.png")));
  // Triggering one action must switch the pane and also uncheck the other action, which the next
  // three checks cover.
  actions[1]->trigger();
  EXPECT_EQ(window->currentPane(), QStringLiteral("ocr"));
  EXPECT_FALSE(actions[0]->isChecked());
  EXPECT_TRUE(actions[1]->isChecked());
  EXPECT_TRUE(window->grab().save(QStringLiteral(QUILLDESK_ARTIFACTS "/settings-ocr.png")));
}

TEST_F(SettingsWindow_, ASingleKindOfPaneHidesTheToolbar) {
  SettingsWindow window;
  window.addPane({QStringLiteral("general"), QStringLiteral("General"), QIcon(), new QWidget});
  // Asks isHidden because the window was not shown: isVisible would be false for the toolbar in
  // that state even if nothing had hidden it.
  EXPECT_TRUE(window.toolBar()->isHidden());
}

// Nothing is stored, so what the pane shows are the registered defaults: reminder on, at the
// beginning, of the week.
TEST_F(SettingsWindow_, GeneralWithNothingStoredShowsTheRegisteredReminder) {
  GeneralPane pane({});
  EXPECT_TRUE(child<QCheckBox>(&pane, "reminderActive")->isChecked());
  EXPECT_EQ(child<QComboBox>(&pane, "reminderEndOf")->currentText(), localize(QStringLiteral("g.reminder.begin")));
  EXPECT_EQ(child<QComboBox>(&pane, "reminderPeriod")->currentText(), localize(QStringLiteral("g.reminder.week")));
  EXPECT_FALSE(child<QCheckBox>(&pane, "beta")->isChecked());
}

TEST_F(SettingsWindow_, GeneralOnABetaVersionHasTheBetaSwitchOn) {
  // Registers the defaults once more, now with a version that has a b in it, before the pane reads
  // them.
  VXAppDelegate::initialize(UserDefaults::standard(), QStringLiteral("0.2b1"));
  GeneralPane pane({});
  EXPECT_TRUE(child<QCheckBox>(&pane, "beta")->isChecked());
  // Replaces the registered Beta value by an empty one, so that the result of 0.2b1 is not carried
  // into later tests of this process.
  UserDefaults::standard().registerDefaults({{QStringLiteral("Beta"), Value()}});
}

// The index of the entry is what gets stored: entry 2 of the period is the quarter. Switching
// reminders off disables the row but must keep both choices, which show again once it is back on.
TEST_F(SettingsWindow_, GeneralStoresPickedEntriesAndDisablesThemWhileRemindersAreOff) {
  GeneralPane pane({});
  pick(child<QComboBox>(&pane, "reminderEndOf"), 1);
  pick(child<QComboBox>(&pane, "reminderPeriod"), 2);
  EXPECT_EQ(UserDefaults::standard().intValue(QStringLiteral("ReminderEndOf")), 1);
  EXPECT_EQ(UserDefaults::standard().intValue(QStringLiteral("ReminderPeriod")), 2);
  QWidget* row = child<QWidget>(&pane, "reminderRow");
  child<QCheckBox>(&pane, "reminderActive")->click();
  EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("ReminderActive")));
  EXPECT_FALSE(row->isEnabled());
  child<QCheckBox>(&pane, "reminderActive")->click();
  EXPECT_TRUE(row->isEnabled());
  EXPECT_EQ(child<QComboBox>(&pane, "reminderEndOf")->currentText(), localize(QStringLiteral("g.reminder.end")));
  EXPECT_EQ(child<QComboBox>(&pane, "reminderPeriod")->currentText(), localize(QStringLiteral("g.reminder.quarter")));
  // Another writer of the key (another pane, a script) reaches the row too.
  UserDefaults::standard().setValue(QStringLiteral("ReminderActive"), Value(false));
  EXPECT_FALSE(row->isEnabled());
}

// No entry belongs to 5, so the picker shows index -1. Building the pane must not write that back,
// or the stored value would be lost just by opening the settings.
TEST_F(SettingsWindow_, GeneralSelectsNothingForAnUnknownStoredValueAndKeepsIt) {
  UserDefaults::standard().setValue(QStringLiteral("ReminderPeriod"), Value(int64_t{5}));
  GeneralPane pane({});
  EXPECT_EQ(child<QComboBox>(&pane, "reminderPeriod")->currentIndex(), -1);
  EXPECT_EQ(UserDefaults::standard().intValue(QStringLiteral("ReminderPeriod")), 5);
}

TEST_F(SettingsWindow_, GeneralChecksForUpdatesAndLinksToTheHelpPage) {
  int checks = 0;
  // Stored before the pane is built; the link is this host followed by /help?ref=app.
  UserDefaults::standard().setValue(QStringLiteral("HelpHost"), Value(QStringLiteral("https://help.example.com")));
  GeneralPane pane([&] { ++checks; });
  child<QPushButton>(&pane, "checkForUpdates")->click();
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(child<QLabel>(&pane, "helpLink")->text().contains(QStringLiteral("https://help.example.com/help?ref=app")));
}

// The code qqq has no name to be found, so it falls back to plain "English" without a region. An
// empty code is treated as en-US and gets that name, "English (US)".
TEST_F(SettingsWindow_, RecognitionLanguagesAreNamedByTableThenByTheSystemElseEnglish) {
  EXPECT_EQ(visionLanguageName(QStringLiteral("de-DE")), QStringLiteral("German (Germany)"));
  EXPECT_EQ(visionLanguageName(QStringLiteral("en-US")), QStringLiteral("English (US)"));
  EXPECT_EQ(visionLanguageName(QStringLiteral("qqq")), QStringLiteral("English"));
  EXPECT_EQ(visionLanguageName(QString()), visionLanguageName(QStringLiteral("en-US")));
}

TEST_F(SettingsWindow_, RecognitionWithoutLanguagesOffersEnUSAndSelectsIt) {
  OcrPane pane({});
  EXPECT_EQ(pane.languages(), QStringList{QStringLiteral("en-US")});
  auto* picker = child<QComboBox>(&pane, "language");
  ASSERT_EQ(picker->count(), 1);
  // The entry's data holds the language code, while its text is the readable name.
  EXPECT_EQ(picker->currentData().toString(), QStringLiteral("en-US"));
}

// Entry 1 is de-DE, and the code is stored, not the name shown.
TEST_F(SettingsWindow_, RecognitionStoresThePickedLanguageAndTheSwitches) {
  OcrPane pane({QStringLiteral("en-US"), QStringLiteral("de-DE")});
  pick(child<QComboBox>(&pane, "language"), 1);
  EXPECT_EQ(UserDefaults::standard().stringValue(QStringLiteral("VisionLanguage")), QStringLiteral("de-DE"));
  auto* best = child<QCheckBox>(&pane, "bestRecognition");
  // The state is read before the click, so the test does not depend on the default of this switch.
  const bool wasBest = best->isChecked();
  best->click();
  EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("VisionBest"), true), !wasBest);
}

// The same rule as for an unknown reminder period: a language that is not offered selects nothing
// and stays stored as it was.
TEST_F(SettingsWindow_, RecognitionSelectsNothingForAStoredLanguageOutsideTheList) {
  UserDefaults::standard().setValue(QStringLiteral("VisionLanguage"), Value(QStringLiteral("fr-FR")));
  OcrPane pane({QStringLiteral("en-US"), QStringLiteral("de-DE")});
  EXPECT_EQ(child<QComboBox>(&pane, "language")->currentIndex(), -1);
  EXPECT_EQ(UserDefaults::standard().stringValue(QStringLiteral("VisionLanguage")), QStringLiteral("fr-FR"));
}

class SettingsWindowOfTheDelegate : public DelegateTest {};

// The window is made once per run, so reopening it shows the languages read the first time.
TEST_F(SettingsWindowOfTheDelegate, IsMadeOnceSoItsLanguagesAreReadOnce) {
  VXAppDelegate& delegate = startDelegate(false);
  delegate.doShowAppSettings();
  SettingsWindow* window = delegate.settingsWindow();
  // pane() is used here as a general widget; the cast holds because the id ocr belongs to an
  // OcrPane.
  const QStringList languages = static_cast<OcrPane*>(window->pane(QStringLiteral("ocr")))->languages();
  // Closing must just hide the window. The pointer is compared and used again below, so the object
  // has to survive.
  window->close();
  delegate.doShowAppSettings();
  EXPECT_EQ(delegate.settingsWindow(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(static_cast<OcrPane*>(window->pane(QStringLiteral("ocr")))->languages(), languages);
  delete window;
}

}  // namespace
}  // namespace qd::testing
