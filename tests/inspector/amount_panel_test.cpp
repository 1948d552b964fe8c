// The amount panel: its height with the currency, the converted amount typed by hand, the
// gross highlight.

#include "foundation/interface_notifications.h"
#include "inspector/panels/value_highlight.h"
#include "inspector/panels/vx_info_gross.h"
#include "inspector/panels/vx_info_view_controller.h"
#include "inspector/panels/vx_view_controllers_listed_view.h"
#include "inspector_fixture.h"
#include "panel_window.h"
#include "uikit/vx_text_field.h"

#include <QTest>

namespace qd::testing {
namespace {

class AmountPanel : public InspectorFixture {
 protected:
  // The panel lets go of its document and is destroyed before the base fixture tears down. panel_
  // is null in the test that builds a whole inspector instead.
  void TearDown() override {
    if (panel_) panel_->setDocument(nullptr);
    panel_.reset();
    InspectorFixture::TearDown();
  }
  // Returns a saved document, so changes found later come from the test itself. Amounts are passed
  // as text to keep them out of binary floating point.
  std::shared_ptr<DocumentSchema> booking(const char* gross, const char* currency) {
    auto document = makeDocument(QStringLiteral("Hotel"));
    document->setValue(QStringLiteral("gross"), Value(Decimal::parse(QString::fromLatin1(gross))));
    document->setValue(QStringLiteral("currencyCode"), QString::fromLatin1(currency));
    moc().save();
    return document;
  }
  // A second call replaces the panel, so the caller first takes the document from the old one.
  void show(const std::shared_ptr<DocumentSchema>& document) {
    panel_ = std::make_unique<VXInfoGross>();
    window_.host(panel_->view());
    panel_->setDocument(document);
  }
  void typeAmount(const QString& text) {
    VXTextField* field = panel_->amountTextField();
    field->setFocus();
    // Selecting everything makes the typed text replace the old amount; Return then commits it.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }

  PanelWindow window_;
  std::unique_ptr<VXInfoGross> panel_;
};

TEST_F(AmountPanel, HeightFollowsTheCurrencyAndTheStackRepacks) {
  auto document = booking("100", "EUR");
  VXInfoViewController inspector;
  inspector.view()->resize(330, 600);
  window_.host(inspector.view());
  inspector.setDocument(document);
  const VXViewControllersListedView& stack = *inspector.listViewController();
  QWidget* gross = nullptr;
  QWidget* below = nullptr;
  // Names and controllers share their index. The first panel after VXInfoGross is the one that has
  // to move when its height changes.
  for (size_t index = 0; index < stack.viewControllers().size(); ++index) {
    if (stack.panelNames()[qsizetype(index)] == QLatin1String("VXInfoGross")) gross = stack.viewControllers()[index]->view();
    else if (gross && !below) below = stack.viewControllers()[index]->view();
  }
  ASSERT_TRUE(gross && below);
  EXPECT_EQ(gross->height(), VXInfoGross::kLibraryCurrencyHeight);
  // bottom() of a QRect is its last row, y + height - 1, so the next panel starts one further,
  // with neither gap nor overlap.
  EXPECT_EQ(below->y(), gross->geometry().bottom() + 1);

  // Just the document is changed here; the inspector has to notice by itself, resize the panel and
  // move the one below.
  document->setQyCurrencyCode(QStringLiteral("USD"));
  moc().save();
  EXPECT_EQ(gross->height(), VXInfoGross::kForeignCurrencyHeight);
  EXPECT_EQ(below->y(), gross->geometry().bottom() + 1);

  document->setQyCurrencyCode(QStringLiteral("EUR"));
  moc().save();
  EXPECT_EQ(gross->height(), VXInfoGross::kLibraryCurrencyHeight);
  EXPECT_EQ(below->y(), gross->geometry().bottom() + 1);
  // TearDown handles panel_, not this local inspector, so it is detached here before it is
  // destroyed.
  inspector.setDocument(nullptr);
}

TEST_F(AmountPanel, TypedAmountMakesTheRateTheUsersOwn) {
  auto document = booking("100", "USD");
  document->setValue(QStringLiteral("exchangeRate"), Value(Decimal::parse(u"0.9")));
  document->setValue(QStringLiteral("exchangeRateDate"), Value(QDate(2024, 3, 5).startOfDay()));
  moc().save();
  show(document);
  // 92 for a gross of 100 makes the rate 92 / 100 = 0.92 in place of 0.9. The date goes because it
  // belonged to the replaced rate, and the panel saves by itself, leaving no pending changes.
  typeAmount(QStringLiteral("92"));
  EXPECT_EQ(document->decimal(QStringLiteral("exchangeRate")), Decimal::parse(u"0.92"));
  EXPECT_FALSE(document->date(QStringLiteral("exchangeRateDate")).has_value());
  EXPECT_FALSE(moc().hasChanges());
}

TEST_F(AmountPanel, TypedAmountWithoutGrossChangesNoRate) {
  // The empty string stands for a missing gross. With none or zero there is nothing to divide 92
  // by, so the old rate must stay.
  for (const char* gross : {"", "0"}) {
    SCOPED_TRACE(gross);
    auto document = booking("1", "USD");
    document->setValue(QStringLiteral("gross"), *gross ? Value(Decimal::parse(QString::fromLatin1(gross))) : Value());
    document->setValue(QStringLiteral("exchangeRate"), Value(Decimal::parse(u"0.9")));
    moc().save();
    if (panel_) panel_->setDocument(nullptr);
    show(document);
    typeAmount(QStringLiteral("92"));
    EXPECT_EQ(document->decimal(QStringLiteral("exchangeRate")), Decimal::parse(u"0.9"));
  }
}

TEST_F(AmountPanel, OnlyTheGrossHighlightTintsTheGrossField) {
  show(booking("100", "EUR"));
  const QColor tint(Qt::yellow), plain(Qt::white);
  // The colour is read right after posting, so the panel has to react within the call.
  postInterfaceNotification(kShouldUpdateValueHighlightsNotification, Value(), nullptr,
                            valueHighlightInfo(QStringLiteral("gross"), tint, plain));
  EXPECT_EQ(fieldBackground(panel_->grossTextField()), tint);
  // A highlight for another value must also clear the earlier tint, not just leave the field
  // alone.
  postInterfaceNotification(kShouldUpdateValueHighlightsNotification, Value(), nullptr,
                            valueHighlightInfo(QStringLiteral("tax"), tint, plain));
  EXPECT_EQ(fieldBackground(panel_->grossTextField()), plain);
}

TEST_F(AmountPanel, CurrencyButtonSitsInTheFieldsRightEnd) {
  show(booking("100", "EUR"));
  VXTextField* field = panel_->grossTextField();
  // geometry() is in the parent's coordinates, so this comparison holds only with the button as a
  // child of the field.
  EXPECT_EQ(panel_->currencyButton()->geometry().right(), field->rect().right());
  EXPECT_EQ(panel_->currencyButton()->width(), VXInfoGross::kCurrencyButtonWidth);
  // The margin keeps typed text from running under the button.
  EXPECT_GE(field->textMargins().right(), VXInfoGross::kCurrencyButtonWidth);
  EXPECT_EQ(panel_->currencyButton()->text(), QStringLiteral("EUR"));
}

}  // namespace
}  // namespace qd::testing
