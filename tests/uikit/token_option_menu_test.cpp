// The option menu of a template token: which tokens have one, its items and check marks, and
// what choosing an item does to the token, the token field and the record the field's value
// is bound to.

#include <gtest/gtest.h>

#include <QAction>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "../model/template_description.h"
#include "library/vx_ledra_library.h"
#include "model/tokens/ledra_data.h"
#include "model/tokens/standard_tokens.h"
#include "model/tokens/token_field.h"
#include "model/tokens/vx_token_kinds.h"
#include "platform/kit/dates.h"
#include "platform/store/context_operations.h"
#include "uikit/token_option_menu.h"

namespace qd {
namespace {

const QString kExportKey = QStringLiteral("sTemplateExport");

// The smallest token field: a widget that shows a template as its tokens' display strings and
// keeps what it was given.
class ShownTemplateField : public QWidget, public TokenField {
 public:
  explicit ShownTemplateField(Template elements, std::optional<TokenFieldBinding> binding = std::nullopt)
      : elements_(std::move(elements)), binding_(std::move(binding)) {
    redraw();
  }

  Template templateValue() const override { return elements_; }
  void setTemplateValue(const Template& elements) override {
    elements_ = elements;
    ++valuesSet;
    redraw();
  }
  std::optional<TokenFieldBinding> valueBinding() const override { return binding_; }

  int valuesSet = 0;
  QStringList shown;  // one text per element, as last drawn

 private:
  void redraw() {
    shown.clear();
    for (const TemplateElement& element : elements_) {
      const TokenPtr* token = std::get_if<TokenPtr>(&element);
      shown << (token ? (*token)->displayString() : std::get<QString>(element));
    }
  }

  Template elements_;
  std::optional<TokenFieldBinding> binding_;
};

// A kind with a single option: it has a menu entry to offer but nothing to choose between.
class OneOptionToken : public VXToken {
 public:
  using VXToken::VXToken;
  std::optional<std::vector<TokenOption>> options() const override {
    return std::vector<TokenOption>{{QStringLiteral("only"), QStringLiteral("Only")}};
  }
};

// The items' ids, and those of the checked items, joined with ",".
std::string itemIds(const QMenu& menu) {
  QStringList ids;
  for (QAction* item : menu.actions()) ids << item->data().toString();
  return ids.join(',').toStdString();
}

std::string checkedIds(const QMenu& menu) {
  QStringList ids;
  for (QAction* item : menu.actions())
    if (item->isChecked()) ids << item->data().toString();
  return ids.join(',').toStdString();
}

QAction* itemWithId(const QMenu& menu, const QString& id) {
  for (QAction* item : menu.actions())
    if (item->data().toString() == id) return item;
  return nullptr;
}

// Opens the menu (which validates its items) and closes it again.
void showAndClose(QMenu& menu) {
  menu.popup(QPoint(10, 10));
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
}

// A current library over a fresh store, whose shared settings record is the bound object.
class TokenOptionMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    Clock::setNowForTesting(dateWithYear(2024, 5, 17));
    library_ = VXLedraLibrary::create();
    library_->setMoc(createManagedObjectContext(dir_.filePath(QStringLiteral("Library.sqlite"))));
    library_->makeCurrent();
    settings_ = library_->settingsSynced();
    ASSERT_TRUE(settings_);
  }
  void TearDown() override {
    // Posted writes of a test run before its library closes.
    QCoreApplication::processEvents();
    settings_.reset();
    library_->close();
    Clock::resetForTesting();
    QLocale::setDefault(QLocale::system());
  }

  // The export template with its Date token: Category, "/", Date, "-", Contact, "-", Unique ID.
  static Template exportTemplate() { return defaultTemplate(kExportKey); }
  static TokenPtr tokenAt(const Template& elements, size_t index) { return std::get<TokenPtr>(elements.at(index)); }
  QString storedExportTemplate() const { return settings_->value(kExportKey).toString(); }

  QTemporaryDir dir_;
  std::shared_ptr<VXLedraLibrary> library_;
  std::shared_ptr<SettingsSchema> settings_;
};

TEST_F(TokenOptionMenuTest, OnlyKindsWithTwoOptionsOrMoreHaveAMenuOfTheirOptionsInOrder) {
  struct Case {
    TokenPtr token;
    bool hasMenu;
    int items;  // 0: no menu
  };
  const Case cases[] = {
      {makeStandardToken(QStringLiteral("Title")), false, 0},
      {makeStandardToken(QStringLiteral("Tags")), false, 0},
      {std::make_shared<OneOptionToken>(QStringLiteral("One"), QStringLiteral("title")), true, 0},
      {makeStandardToken(QStringLiteral("Date")), true, 8},
      {makeStandardToken(QStringLiteral("Currency")), true, 3},
      {makeStandardToken(QStringLiteral("Amount")), true, 2},
      {makeStandardToken(QStringLiteral("Net")), true, 2},
      {makeStandardToken(QStringLiteral("Tax")), true, 2},
      {makeStandardToken(QStringLiteral("Unique ID")), true, 2},
      {makeStandardToken(QStringLiteral("Counter")), true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token->description().toStdString());
    ShownTemplateField field({c.token});
    EXPECT_EQ(c.token->hasMenu(), c.hasMenu);
    std::unique_ptr<TokenOptionMenu> menu(TokenOptionMenu::menuWithTokenField(c.token, field));
    if (c.items == 0) {
      EXPECT_FALSE(menu);
      EXPECT_EQ(c.token->delegate(), nullptr) << "no menu keeps no field";
      continue;
    }
    ASSERT_TRUE(menu);
    EXPECT_EQ(c.token->delegate(), &field);
    ASSERT_EQ(menu->actions().size(), c.items);
    const std::vector<TokenOption> options = *c.token->options();
    for (int i = 0; i < c.items; ++i) {
      QAction* item = menu->actions().at(i);
      EXPECT_EQ(item->text(), options.at(i).title);
      EXPECT_EQ(item->data().toString(), options.at(i).id);
      EXPECT_TRUE(item->isCheckable());
    }
  }
}

TEST_F(TokenOptionMenuTest, ADateTokenOffersEightOptionsFilledWithTheSampleButNotRelative) {
  TokenPtr date = makeStandardToken(QStringLiteral("Date"));
  ShownTemplateField field({date});
  std::unique_ptr<TokenOptionMenu> menu(TokenOptionMenu::menuWithTokenField(date, field));
  ASSERT_TRUE(menu);
  EXPECT_EQ(itemIds(*menu), "iso,short,year,month,day,week,weekday,quarter");
  QStringList titles;
  for (QAction* item : menu->actions()) titles << item->text();
  EXPECT_EQ(titles.at(0), "ISO: 2024-05-17");
  EXPECT_EQ(titles.at(2), "Year: 2024");
  EXPECT_EQ(titles.at(7), "Quarter: 02");
  EXPECT_EQ(itemIds(*menu).find("relative"), std::string::npos);
}

TEST_F(TokenOptionMenuTest, TheCheckMarkFollowsTheTokensOptionEachTimeTheMenuShows) {
  TokenPtr date = makeStandardToken(QStringLiteral("Date"), QStringLiteral("week"));
  ShownTemplateField field({date});
  std::unique_ptr<TokenOptionMenu> menu(TokenOptionMenu::menuWithTokenField(date, field));
  ASSERT_TRUE(menu);
  struct Case {
    std::optional<QString> option;
    const char* checked;
  };
  const Case cases[] = {
      {QStringLiteral("week"), "week"},
      {QStringLiteral("iso"), "iso"},
      {std::nullopt, ""},
      {QStringLiteral("relative"), ""},  // a stored option that the menu does not offer
      {QStringLiteral("quarter"), "quarter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option.value_or("(none)").toStdString());
    date->setOption(c.option);
    // A stale mark from earlier is removed as well.
    itemWithId(*menu, QStringLiteral("day"))->setChecked(true);
    showAndClose(*menu);
    EXPECT_EQ(checkedIds(*menu), c.checked);
    for (QAction* item : menu->actions()) {
      EXPECT_TRUE(item->isEnabled());
      EXPECT_TRUE(menu->validateMenuItem(item));
    }
  }
}

TEST_F(TokenOptionMenuTest, ChoosingAnOptionRedrawsTheFieldAndStoresTheTemplateAfterTheMenuAction) {
  const Template shown = exportTemplate();
  const TokenPtr date = tokenAt(shown, 2);
  const QString before = serializeTemplate(shown);
  settings_->setValue(kExportKey, Value(before));
  ShownTemplateField field(shown, TokenFieldBinding{settings_, kExportKey});
  field.show();
  std::unique_ptr<TokenOptionMenu> menu(TokenOptionMenu::menuWithTokenField(date, field, &field));
  ASSERT_TRUE(menu);
  EXPECT_EQ(field.shown.at(2), "Date") << "option iso is the default";

  // Chosen with the keyboard in the open menu: the third item.
  menu->popup(field.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  for (int i = 0; i < 3; ++i) QTest::keyClick(menu.get(), Qt::Key_Down);
  QTest::keyClick(menu.get(), Qt::Key_Return);

  EXPECT_EQ(date->option(), QStringLiteral("year"));
  EXPECT_EQ(field.valuesSet, 1);
  const Template value = field.templateValue();
  ASSERT_EQ(value.size(), shown.size());
  EXPECT_EQ(tokenAt(value, 2), date) << "the same elements in a new template";
  EXPECT_EQ(field.shown.at(2), "Date (Year: 2024)");
  EXPECT_TRUE(storedExportTemplate() == before) << "the write waits until the menu action is over";

  ASSERT_TRUE(QTest::qWaitFor([&] { return storedExportTemplate() != before; }, 10000));
  const std::optional<Template> stored = unserializeTemplate(storedExportTemplate());
  ASSERT_TRUE(stored);
  EXPECT_EQ(describe(*stored), describe(value));
  EXPECT_EQ(describe(*stored).at(2), "VXTokenDate|Date|date|year");

  showAndClose(*menu);
  EXPECT_EQ(checkedIds(*menu), "year");

  // A second choice, triggered through its item, stores again.
  const QString afterYear = storedExportTemplate();
  itemWithId(*menu, QStringLiteral("weekday"))->trigger();
  EXPECT_EQ(field.valuesSet, 2);
  EXPECT_EQ(field.shown.at(2), "Date (Weekday: Friday)");
  EXPECT_EQ(checkedIds(*menu), "weekday");
  ASSERT_TRUE(QTest::qWaitFor([&] { return storedExportTemplate() != afterYear; }, 10000));
  EXPECT_EQ(describe(*unserializeTemplate(storedExportTemplate())).at(2), "VXTokenDate|Date|date|weekday");
}

TEST_F(TokenOptionMenuTest, AFieldWithoutBindingIsRedrawnButNothingIsWritten) {
  const Template shown = exportTemplate();
  const TokenPtr uid = tokenAt(shown, 6);
  const QString before = serializeTemplate(shown);
  settings_->setValue(kExportKey, Value(before));
  ShownTemplateField field(shown);
  std::unique_ptr<TokenOptionMenu> menu(TokenOptionMenu::menuWithTokenField(uid, field));
  ASSERT_TRUE(menu);
  EXPECT_EQ(field.shown.at(6), "Unique ID (Short: d4027e)");

  itemWithId(*menu, QStringLiteral("long"))->trigger();
  EXPECT_EQ(uid->option(), QStringLiteral("long"));
  EXPECT_EQ(field.valuesSet, 1);
  EXPECT_EQ(field.shown.at(6), "Unique ID");
  QTest::qWait(50);
  EXPECT_EQ(storedExportTemplate(), before);
}

TEST_F(TokenOptionMenuTest, TheTokenKeepsItsFieldOnlyWhileTheMenuAndTheFieldLive) {
  TokenPtr date = makeStandardToken(QStringLiteral("Date"));
  auto first = std::make_unique<ShownTemplateField>(Template{date}, TokenFieldBinding{settings_, kExportKey});
  ShownTemplateField second({date});

  std::unique_ptr<TokenOptionMenu> firstMenu(TokenOptionMenu::menuWithTokenField(date, *first));
  ASSERT_TRUE(firstMenu);
  EXPECT_EQ(date->delegate(), first.get());
  firstMenu.reset();
  EXPECT_EQ(date->delegate(), nullptr) << "the menu is no longer in use";

  firstMenu.reset(TokenOptionMenu::menuWithTokenField(date, *first));
  std::unique_ptr<TokenOptionMenu> secondMenu(TokenOptionMenu::menuWithTokenField(date, second));
  EXPECT_EQ(date->delegate(), &second) << "the field that asked last";
  firstMenu.reset();
  EXPECT_EQ(date->delegate(), &second) << "the older menu leaves the newer field";
  secondMenu.reset();

  // A field that goes away before its menu: choosing still sets the option, and touches
  // neither the gone field nor the record it was bound to.
  const QString before = storedExportTemplate();
  firstMenu.reset(TokenOptionMenu::menuWithTokenField(date, *first));
  first.reset();
  EXPECT_EQ(date->delegate(), nullptr);
  itemWithId(*firstMenu, QStringLiteral("month"))->trigger();
  EXPECT_EQ(date->option(), QStringLiteral("month"));
  QTest::qWait(50);
  EXPECT_EQ(storedExportTemplate(), before);
  firstMenu.reset();

  // A menu made as the field's child goes with the field.
  auto third = std::make_unique<ShownTemplateField>(Template{date});
  QPointer<TokenOptionMenu> child(TokenOptionMenu::menuWithTokenField(date, *third, third.get()));
  ASSERT_TRUE(child);
  third.reset();
  EXPECT_TRUE(child.isNull());
  EXPECT_EQ(date->delegate(), nullptr);
}

}  // namespace
}  // namespace qd
