/*
 * Checks the form for a new library at three levels: the state with currency and tax rates, the
 * view that edits it, and the end of the panel, which logs the choice and creates the package only
 * when confirmed. The view works on the state it is given by pointer, so the tests act on one and
 * read the other. Locales are passed in explicitly, which keeps the results independent of the
 * machine's settings.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "library/new_library/library_create_view.h"
#include "library/new_library/new_library_panel.h"
#include "library/new_library/state_create.h"
#include "platform/kit/log.h"
#include "test_files.h"
#include "uikit/string_table.h"

namespace qd {
namespace {

TEST(StateCreate, StartsFromTheLocale) {
  const StateCreate german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(german.currency(), QStringLiteral("EUR"));
  EXPECT_EQ(german.taxRates(), defaultTaxRatesForCurrentRegion(QLocale(QLocale::German, QLocale::Germany)));
  EXPECT_FALSE(german.taxRates().empty());
  const StateCreate american(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(american.currency(), QStringLiteral("USD"));
  EXPECT_TRUE(american.taxRates().empty());
  // The C locale belongs to no country, so USD here is the fallback.
  EXPECT_EQ(StateCreate(QLocale::c()).currency(), QStringLiteral("USD"));
}

TEST(StateCreate, TypedRatesAreAddedUnderTheirKeysOrRefused) {
  // This locale starts without tax rates, so the count at the end covers only the rates typed
  // here.
  StateCreate state(QLocale(QLocale::English, QLocale::UnitedStates));
  struct Case {
    const char* typed;
    bool added;
    const char* key;
  };
  // A comma becomes a point in the key, so 7,5 is kept under 7.5, and the percent sign of 19% is
  // dropped. The plain 19 counts as added although its key is already there. 0, 101 and text that
  // is no number are refused.
  for (const Case& c : {Case{"7,5", true, "7.5"}, Case{"19%", true, "19"}, Case{"19", true, "19"},
                        Case{"0", false, ""}, Case{"101", false, ""}, Case{"abc", false, ""}}) {
    EXPECT_EQ(state.addTaxRate(QLatin1String(c.typed)), c.added) << c.typed;
    if (c.added) EXPECT_EQ(state.taxRates().count(QLatin1String(c.key)), 1u) << c.typed;
  }
  EXPECT_EQ(state.taxRates().size(), 2u);  // 19 replaced itself
}

class CreateViewTest : public ::testing::Test {
 protected:
  // The state is declared before the view because the view takes its address: it is built first
  // and destroyed last.
  StateCreate state_{QLocale(QLocale::English, QLocale::UnitedStates)};
  QyLibraryCreateView view_{&state_};
};

TEST_F(CreateViewTest, CapsulesAreOrderedByRateAndTheFieldKeepsWhatIsNoRate) {
  for (const char* typed : {"19", "5.5", "7"}) {
    QTest::keyClicks(view_.newTaxRateField(), QLatin1String(typed));
    QTest::keyClick(view_.newTaxRateField(), Qt::Key_Return);
    // An accepted rate empties the field, which leaves it ready for the next one in the loop.
    EXPECT_EQ(view_.newTaxRateField()->text(), QString());
  }
  // The order is by number: as text, 19 would come before 5.5. The character between number and
  // sign is a thin space, U+2009.
  EXPECT_EQ(view_.capsuleTexts(), (QStringList{QStringLiteral("5.5\u2009%"), QStringLiteral("7\u2009%"),
                                               QStringLiteral("19\u2009%")}));
  QTest::keyClicks(view_.newTaxRateField(), QStringLiteral("abc"));
  view_.findChild<QToolButton*>(QStringLiteral("addTaxRate"))->click();
  // A refused entry stays in the field, where the user can correct it, and adds no capsule.
  EXPECT_EQ(view_.newTaxRateField()->text(), QStringLiteral("abc"));
  EXPECT_EQ(view_.capsuleTexts().size(), 3);
}

TEST_F(CreateViewTest, RemovingEveryCapsuleLeavesNoRatesAndThePickerSetsTheCurrency) {
  state_.addTaxRate(QStringLiteral("19"));
  state_.addTaxRate(QStringLiteral("7"));
  for (const char* key : {"19", "7"}) {
    ASSERT_NE(view_.removeButton(QLatin1String(key)), nullptr) << key;
    view_.removeButton(QLatin1String(key))->click();
    // The click removes the capsule that its own button belongs to, so pending events run before
    // the next button is looked up.
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(state_.taxRates().empty());
  EXPECT_TRUE(view_.capsuleTexts().isEmpty());

  view_.currencyPicker()->setCurrentText(QStringLiteral("CHF"));
  EXPECT_EQ(state_.currency(), QStringLiteral("CHF"));
  EXPECT_EQ(view_.currencyPicker()->count(), 321);
}

TEST(NewLibraryForm, IsShownInTheUsersLanguage) {
  const StringTable english = mainStringTable();
  setMainStringTable(*StringTable::embedded(QStringLiteral("de")));
  StateCreate state(QLocale(QLocale::German, QLocale::Germany));
  QyLibraryCreateView view(&state);
  // The English table returns as soon as the view is built. The checks below still find German
  // texts, so the view took them during construction, and a failing check cannot leave German on
  // for other tests.
  setMainStringTable(english);
  EXPECT_EQ(view.title(), QStringLiteral("Neue Bibliothek anlegen"));
  EXPECT_EQ(view.newTaxRateField()->placeholderText(), QStringLiteral("Neuer Steuersatz"));
  EXPECT_EQ(view.currencyPicker()->currentText(), QStringLiteral("EUR"));
  // The region's default rates are sorted as well, so the lowest one, 7, comes first.
  EXPECT_EQ(view.capsuleTexts().first(), QStringLiteral("7\u2009%"));
  view.resize(420, view.sizeHint().height());
  view.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.grab().save(testing::artifactPath(QStringLiteral("new_library_form.png"))));
}

TEST(NewLibraryPanel, CancellingLogsTheChoiceAndWritesNothing) {
  QTemporaryDir dir;
  StateCreate state(QLocale(QLocale::German, QLocale::Germany));
  QStringList lines;
  const int handler = LumoLog::shared().addHandler([&](const LogLine& line) {
    if (line.message.startsWith(QStringLiteral("#create"))) lines << line.message;
  });
  int opened = 0;
  const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("New.quilldesk")));
  // The first argument says whether the user confirmed. With false the two lines are still logged,
  // but nothing is created or opened.
  EXPECT_FALSE(completeNewLibraryPanel(false, url, state, nullptr, [&](const QUrl&) { ++opened; }));
  // The handler refers to a local list, so it is removed before the assertion that could end the
  // test early.
  LumoLog::shared().removeHandler(handler);
  // An assertion rather than an expectation, because the lines are read by index next.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("#create Currency EUR"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("#create Tax rates {"))) << lines[1].toStdString();
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(NewLibraryPanel, ConfirmingCreatesAndOpensTheLibrary) {
  QTemporaryDir dir;
  StateCreate state(QLocale(QLocale::German, QLocale::Germany));
  QList<QUrl> opened;
  const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("New.quilldesk")));
  EXPECT_TRUE(completeNewLibraryPanel(true, url, state, nullptr, [&](const QUrl& u) { opened << u; }));
  // The callback runs exactly once and receives the same address that was chosen in the panel.
  EXPECT_EQ(opened, QList<QUrl>{url});
  // The info file inside the package shows that the library was written and not only reported as
  // opened.
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("New.quilldesk/info.json"))));
}

}  // namespace
}  // namespace qd
