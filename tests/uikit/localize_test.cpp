/*
 * Checks how texts are translated through a string table, first by key and then on live widgets,
 * menus, toolbars and finished forms. The LocalizeTest cases install the shared test table before
 * each test, build widgets with English texts, call localize() once on the outermost object and
 * compare the German results. The StringTable cases need no installed table: they load embedded or
 * handwritten ones and look at what is accepted, counted or refused. Both finishFormLoad() tests
 * work the other way round, as there only widgets marked by a property are translated.
 */
#include "uikit/localize.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "uikit/form_loading.h"
#include "uikit/string_table.h"
#include "uikit/vx_menu.h"
#include "uikit_test_support.h"

namespace qd {
namespace {

// The StringTable tests further down use plain TEST instead of this fixture, since they create
// their own tables and must not depend on the installed one.
class LocalizeTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::useTestStringTable(); }
};

TEST_F(LocalizeTest, TextsFollowTheTableAndTheEllipsisRule) {
  struct Case {
    const char* key;
    const char* localized;
  } const cases[] = {
      {"", ""},
      {"Hello", "Hallo"},
      {"Export...", "Exportieren\u2026"},              // a translation's full stops become the ellipsis
      {"Not in the table...", "Not in the table..."},  // no translation: unchanged, full stops included
  };
  // Both columns go through fromUtf8() because the expected ellipsis is a character outside ASCII.
  // The streamed key names the failing row, which the line number alone would not do inside a
  // loop.
  for (const Case& c : cases) {
    EXPECT_EQ(localize(QString::fromUtf8(c.key)), QString::fromUtf8(c.localized)) << c.key;
  }
}

TEST_F(LocalizeTest, LocalizedStringIsNothingForAKeyWithoutEntry) {
  // The two functions differ in what a missing entry gives: localizedString() returns an empty
  // optional, so a caller can tell "no translation" from a translation equal to its key, while
  // localize() falls back to the key itself.
  EXPECT_EQ(localizedString(QStringLiteral("Hello")), QStringLiteral("Hallo"));
  EXPECT_EQ(localizedString(QStringLiteral("Unknown")), std::nullopt);
  EXPECT_EQ(localize(QStringLiteral("Unknown")), QStringLiteral("Unknown"));
}

TEST(StringTable, EmbeddedTablesLoadForEnglishAndGerman) {
  // The comparison includes the order, so the languages must come sorted, "de" before "en", and a
  // further embedded table would have to be added to this list.
  EXPECT_EQ(StringTable::embeddedLanguages(), (QStringList{QStringLiteral("de"), QStringLiteral("en")}));
  std::optional<StringTable> german = StringTable::embedded(QStringLiteral("de"));
  // Asserted, not merely expected, because the next line dereferences the optional.
  ASSERT_TRUE(german);
  EXPECT_EQ(german->lookup(QStringLiteral("Cancel"), kNotFoundMarker), QStringLiteral("Abbrechen"));
  std::optional<StringTable> english = StringTable::embedded(QStringLiteral("en"));
  ASSERT_TRUE(english);
  EXPECT_GT(english->count(), 0);
  EXPECT_FALSE(StringTable::embedded(QStringLiteral("fr")));
}

// The user's languages are tried in order and matched by their language part, whether a hyphen or
// an underscore follows it. With {"fr-FR", "de_AT"}, French has no table and is passed over, so
// "de" wins. In {"en-GB", "de"} the earlier entry wins although both have tables. An exhausted or
// empty list ends at "en".
TEST(StringTable, PreferredLanguageIsTheFirstWithATable) {
  struct Case {
    QStringList uiLanguages;
    const char* language;
  } const cases[] = {
      {{QStringLiteral("de-DE"), QStringLiteral("en-US")}, "de"},
      {{QStringLiteral("fr-FR"), QStringLiteral("de_AT")}, "de"},
      {{QStringLiteral("en-GB"), QStringLiteral("de")}, "en"},
      {{QStringLiteral("fr-FR")}, "en"},
      {{}, "en"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(preferredEmbeddedLanguage(c.uiLanguages), QLatin1String(c.language))
        << c.uiLanguages.join(u',').toStdString();
  }
}

TEST(StringTable, BadTablesAreRefusedWithAReason) {
  // Three ways to fail: well-formed JSON whose top level is an array instead of an object, an
  // object that breaks off after its colon, and no data at all.
  for (const char* data : {"[\"Hello\"]", "{\"Hello\": ", ""}) {
    // Declared inside the loop so that the reason given for one input can't satisfy the check for
    // the next.
    QString error;
    EXPECT_FALSE(StringTable::fromJSON(data, &error)) << data;
    EXPECT_FALSE(error.isEmpty()) << data;
  }
  QString error;
  // The reason for an unreadable file has to contain its path, since the caller may show or log
  // that text without further context.
  EXPECT_FALSE(StringTable::fromFile(QStringLiteral("/nonexistent/strings.json"), &error));
  EXPECT_TRUE(error.contains(QLatin1String("/nonexistent/strings.json")));
}

TEST(StringTable, EntriesThatAreNoTextsAreLeftOut) {
  // Has to exist before the table is parsed, as the warnings are logged during fromJSON().
  testing::LogCapture warnings(kLogWarning);
  std::optional<StringTable> table =
      StringTable::fromJSON(R"({"Hello": "Hallo", "Count": 3, "List": ["a"]})");
  ASSERT_TRUE(table);
  // Of the three entries only "Hello" has a string value. The number and the array are dropped
  // with one warning each, hence one entry and two messages, and the rest of the table stays
  // usable.
  EXPECT_EQ(table->count(), 1);
  EXPECT_EQ(table->lookup(QStringLiteral("Count"), kNotFoundMarker), kNotFoundMarker);
  EXPECT_EQ(warnings.messages().size(), 2);
}

// With an icon and the icon-only style the title isn't visible, and localize() leaves it in
// English while still translating the tool tip. The second button has the same title and icon but
// shows its text, so the style alone makes the difference.
TEST_F(LocalizeTest, AnIconOnlyButtonKeepsItsTitle) {
  QToolButton iconOnly;
  iconOnly.setText(QStringLiteral("Search"));
  QPixmap icon(8, 8);
  icon.fill(Qt::red);
  iconOnly.setIcon(icon);
  iconOnly.setToolButtonStyle(Qt::ToolButtonIconOnly);
  iconOnly.setToolTip(QStringLiteral("Search the library"));
  localize(&iconOnly);
  EXPECT_EQ(iconOnly.text(), QStringLiteral("Search"));
  EXPECT_EQ(iconOnly.toolTip(), QStringLiteral("Bibliothek durchsuchen"));

  QToolButton withTitle;
  withTitle.setText(QStringLiteral("Search"));
  withTitle.setIcon(icon);
  withTitle.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  localize(&withTitle);
  EXPECT_EQ(withTitle.text(), QStringLiteral("Suchen"));
}

TEST_F(LocalizeTest, AButtonLocalizesItsMenuButNotItsChildren) {
  QPushButton button(QStringLiteral("Open..."));
  QMenu menu;
  menu.addAction(QStringLiteral("Save"));
  // setMenu() does not take ownership. The menu lives on the stack after the button and is
  // therefore destroyed first, while the label below belongs to the button and is deleted with it.
  button.setMenu(&menu);
  auto* child = new QLabel(QStringLiteral("Hello"), &button);
  localize(&button);
  EXPECT_EQ(button.text(), QStringLiteral("Öffnen\u2026"));
  EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("Sichern"));
  // A button is not treated as a container: its menu is followed, but a child widget keeps its
  // text until it is localized itself.
  EXPECT_EQ(child->text(), QStringLiteral("Hello"));
}

TEST_F(LocalizeTest, APopUpButtonLocalizesEveryItem) {
  QComboBox popUp;
  popUp.addItems({QStringLiteral("Cancel"), QStringLiteral("Unknown"), QStringLiteral("Save")});
  // Selecting the last item checks that translating the items in place leaves the selection alone:
  // currentText() must give the translation of "Save", not another row.
  popUp.setCurrentIndex(2);
  localize(&popUp);
  EXPECT_EQ(popUp.itemText(0), QStringLiteral("Abbrechen"));
  EXPECT_EQ(popUp.itemText(1), QStringLiteral("Unknown"));
  EXPECT_EQ(popUp.currentText(), QStringLiteral("Sichern"));
}

// The object name is looked up before the text. "greeting" has an entry, so that label shows
// "Guten Tag" although its text "Hello" would give "Hallo"; "helloLabel" has none, so the text
// decides. Placeholders are translated separately from the field's text.
TEST_F(LocalizeTest, AFieldWithATranslatedIdentifierShowsThatTranslation) {
  QLabel byIdentifier(QStringLiteral("Hello"));
  byIdentifier.setObjectName(QStringLiteral("greeting"));
  QLabel byText(QStringLiteral("Hello"));
  byText.setObjectName(QStringLiteral("helloLabel"));
  QLineEdit field;
  field.setText(QStringLiteral("Name"));
  field.setPlaceholderText(QStringLiteral("Type here"));
  // The casts give the list one element type. They also make each call go through a plain QWidget
  // pointer, so localize() has to find the actual class at run time.
  for (QWidget* widget : {static_cast<QWidget*>(&byIdentifier), static_cast<QWidget*>(&byText),
                          static_cast<QWidget*>(&field)}) {
    localize(widget);
  }
  EXPECT_EQ(byIdentifier.text(), QStringLiteral("Guten Tag"));
  EXPECT_EQ(byText.text(), QStringLiteral("Hallo"));
  EXPECT_EQ(field.text(), QStringLiteral("Bezeichnung"));
  EXPECT_EQ(field.placeholderText(), QStringLiteral("Hier tippen"));
}

TEST_F(LocalizeTest, ContainersPassTheWorkOnAndTablesLocalizeColumnTitles) {
  QWidget root;
  root.setToolTip(QStringLiteral("Hello"));
  auto* box = new QGroupBox(QStringLiteral("Window"), &root);
  auto* inner = new QLabel(QStringLiteral("Save"), box);
  auto* table = new QTableView(&root);
  // The view does not own its model. Declared after root, the model is destroyed before the table
  // that shows it, which Qt's views allow.
  QStandardItemModel model(1, 2);
  model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Amount")});
  model.setItem(0, 0, new QStandardItem(QStringLiteral("Hello")));
  table->setModel(&model);
  auto* segments = new QTabBar(&root);
  segments->addTab(QStringLiteral("File"));
  // A tab without a title must stay without one; the check at the end guards against a lookup
  // putting text there.
  segments->addTab(QString());

  // One call on the root has to reach the label two levels down, inside the group box, as well as
  // the table's header and the tab bar.
  localize(&root);
  EXPECT_EQ(root.toolTip(), QStringLiteral("Hallo"));
  EXPECT_EQ(box->title(), QStringLiteral("Fenster"));
  EXPECT_EQ(inner->text(), QStringLiteral("Sichern"));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Bezeichnung"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Betrag"));
  EXPECT_EQ(model.item(0, 0)->text(), QStringLiteral("Hello"));  // cell contents are data, not texts
  EXPECT_EQ(segments->tabText(0), QStringLiteral("Ablage"));
  EXPECT_EQ(segments->tabText(1), QString());
}

TEST_F(LocalizeTest, MenusLocalizeTitlesItemsAndSubmenus) {
  QMenu menu(QStringLiteral("File"));
  menu.addAction(QStringLiteral("Open..."));
  // The submenu is owned by the menu and reached through it, so both its title and its own items
  // have to change although localize() is called on the outer menu alone.
  QMenu* recent = menu.addMenu(QStringLiteral("Open Recent"));
  recent->addAction(QStringLiteral("Save"));
  menu.addSeparator();
  localize(&menu);
  EXPECT_EQ(menu.title(), QStringLiteral("Ablage"));
  EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("Öffnen\u2026"));
  EXPECT_EQ(recent->title(), QStringLiteral("Zuletzt geöffnet"));
  EXPECT_EQ(recent->actions().at(0)->text(), QStringLiteral("Sichern"));
}

TEST_F(LocalizeTest, ToolbarItemsLocalizeTheirWidgetLabelsAndOwnToolTips) {
  QToolBar toolbar;
  QAction* plain = toolbar.addAction(QStringLiteral("Find"));
  QAction* labelled = toolbar.addAction(QStringLiteral("Export..."));
  // An action has three texts of its own here: text, icon text and tool tip. Setting the last two
  // explicitly stops Qt from deriving them from the text, so each needs its own lookup.
  labelled->setIconText(QStringLiteral("Save"));
  labelled->setToolTip(QStringLiteral("Search the library"));
  auto* field = new QLineEdit;
  field->setPlaceholderText(QStringLiteral("Search"));
  auto* fieldItem = new QWidgetAction(&toolbar);
  // The widget action takes ownership of the field, which is why it is created without a parent.
  fieldItem->setDefaultWidget(field);
  toolbar.addAction(fieldItem);

  localize(&toolbar);
  EXPECT_EQ(plain->text(), QStringLiteral("Finden"));
  EXPECT_EQ(plain->toolTip(), QStringLiteral("Finden"));  // follows the translated text
  EXPECT_EQ(labelled->text(), QStringLiteral("Exportieren\u2026"));
  EXPECT_EQ(labelled->iconText(), QStringLiteral("Sichern"));
  EXPECT_EQ(labelled->toolTip(), QStringLiteral("Bibliothek durchsuchen"));
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Suchen"));
}

TEST_F(LocalizeTest, TranslatingTwiceKeepsTheTranslation) {
  QLabel label(QStringLiteral("Hello"));
  localize(&label);
  // The second call meets "Hallo" where the first met the key, and must leave it as it is. Code
  // may therefore localize a subtree again without tracking what was done before.
  localize(&label);
  EXPECT_EQ(label.text(), QStringLiteral("Hallo"));
}

TEST_F(LocalizeTest, LocalizeNameLocalizesJustThatWidgetWhenTheFormIsFinished) {
  QWidget root;
  auto* marked = new QLabel(QStringLiteral("Hello"), &root);
  // The value "any" is arbitrary; it is the label's text "Hello" that gets looked up. The property
  // has to be set before finishFormLoad() runs.
  marked->setProperty("localizeName", QStringLiteral("any"));
  auto* unmarked = new QLabel(QStringLiteral("Hello"), &root);
  finishFormLoad(&root);
  EXPECT_EQ(marked->text(), QStringLiteral("Hallo"));
  EXPECT_EQ(unmarked->text(), QStringLiteral("Hello"));
}

// A VXMenu is left in English unless a property asks for more. Both a true "localize" and a
// "prefix" make finishFormLoad() translate the title, and the prefix can be read back from the
// menu afterwards.
TEST_F(LocalizeTest, AMenuLocalizesItselfOnlyWithItsKey) {
  QWidget root;
  auto* english = new VXMenu(QStringLiteral("File"), &root);
  auto* flagged = new VXMenu(QStringLiteral("File"), &root);
  flagged->setProperty("localize", true);
  auto* prefixed = new VXMenu(QStringLiteral("File"), &root);
  prefixed->setProperty("prefix", QStringLiteral("menu."));
  finishFormLoad(&root);
  EXPECT_EQ(english->title(), QStringLiteral("File"));
  EXPECT_EQ(flagged->title(), QStringLiteral("Ablage"));
  EXPECT_EQ(prefixed->title(), QStringLiteral("Ablage"));
  EXPECT_EQ(prefixed->localizationPrefix(), QStringLiteral("menu."));
}

}  // namespace
}  // namespace qd
