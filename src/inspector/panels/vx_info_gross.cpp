/*
 * Shows a booking's amounts and fits the form to the document's currency. A new document arrives
 * in documentDidChange(), and later changes reach setDefaultCurrency() through the observer. The
 * currency menu and a finished edit of the converted amount write to the document and save it when
 * it has a context. viewDidLoad() has to run before any of this, since it creates the currency
 * button; setDocument() ensures that by loading the view first.
 */
#include "inspector/panels/vx_info_gross.h"

#include "library/vx_ledra_library.h"
#include "platform/store/context_operations.h"
#include "ui_vx_info_gross.h"
#include "uikit/current_library.h"
#include "uikit/vx_text_field.h"

#include <QEvent>
#include <QMenu>

namespace qd {

VXInfoGross::VXInfoGross(QObject* parent) : VXInfoPanel(parent) {}

// The stack has to take the document away before the panel is destroyed; this only checks it.
VXInfoGross::~VXInfoGross() { checkReleasedDocument(); }

QWidget* VXInfoGross::loadView() { return loadForm(ui_); }

VXTextField* VXInfoGross::grossTextField() const { return ui_ ? ui_->grossTextField : nullptr; }
VXTextField* VXInfoGross::netTextField() const { return ui_ ? ui_->netTextField : nullptr; }
VXTextField* VXInfoGross::amountTextField() const { return ui_ ? ui_->amountTextField : nullptr; }

void VXInfoGross::viewDidLoad() {
  VXInfoPanel::viewDidLoad();
  for (VXTextField* field : {ui_->grossTextField, ui_->netTextField, ui_->amountTextField})
    field->setResponderDelegate(&activation_);
  // The currency button covers the field's right end, so the text stops before it.
  QMargins margins = ui_->grossTextField->textMargins();
  margins.setRight(kCurrencyButtonWidth);
  ui_->grossTextField->setTextMargins(margins);
  currencyButton_ = new QToolButton(ui_->grossTextField);
  currencyButton_->setObjectName(QStringLiteral("currencyButton"));
  currencyButton_->setAutoRaise(true);
  currencyButton_->setPopupMode(QToolButton::InstantPopup);
  currencyButton_->setCursor(Qt::ArrowCursor);
  currencyButton_->setMenu(new QMenu(currencyButton_));
  // The entries are built at each opening, so they match the library and the document of that
  // moment.
  connect(currencyButton_->menu(), &QMenu::aboutToShow, this, &VXInfoGross::fillCurrencyMenu);
  // Installed after the button exists, because every resize seen by the filter moves the button.
  ui_->grossTextField->installEventFilter(this);
  placeCurrencyButton();
  // The binding writes the typed amount first: it was connected when the form was bound.
  connect(ui_->amountTextField, &QLineEdit::editingFinished, this, &VXInfoGross::doSetAmount);
}

bool VXInfoGross::eventFilter(QObject* watched, QEvent* event) {
  if (ui_ && watched == ui_->grossTextField && event->type() == QEvent::Resize) placeCurrencyButton();
  return VXInfoPanel::eventFilter(watched, event);
}

void VXInfoGross::placeCurrencyButton() {
  const QRect field = ui_->grossTextField->rect();
  // QRect::right() is the last pixel inside, hence the + 1: a field 200 wide has right() 199, so
  // the button starts at 152 and ends flush with the field.
  currencyButton_->setGeometry(field.right() + 1 - kCurrencyButtonWidth, 0, kCurrencyButtonWidth, field.height());
}

void VXInfoGross::fillCurrencyMenu() {
  QMenu* menu = currencyButton_->menu();
  menu->clear();
  const std::shared_ptr<VXLedraLibrary> library = currentLibrary();
  // Without an open library the menu still offers the default currency.
  const QStringList codes = library ? library->supportedCurrencies() : QStringList{DocumentSchema::defaultCurrencyCode()};
  // Without a document the code is empty and no listed currency gets the check mark.
  const QString current = document() ? document()->qyCurrencyCode().value_or(QString()) : QString();
  for (const QString& code : codes) {
    QAction* action = menu->addAction(code);
    action->setCheckable(true);
    action->setChecked(code == current);
    connect(action, &QAction::triggered, this, [this, code] {
      // Tested when the entry is chosen, as the document may have gone since the menu was filled.
      if (!document()) return;
      document()->setQyCurrencyCode(code);
      if (ObjectContext* moc = document()->context()) qySaveAndHandleError(*moc);
    });
  }
}

bool VXInfoGross::defaultCurrency() const { return document() && document()->isDefaultCurrency(); }

void VXInfoGross::setDefaultCurrency() {
  if (!document()) return;
  // False without a document too, but the return above has already handled that case.
  const bool inLibraryCurrency = defaultCurrency();
  currencyButton_->setText(document()->currencyString().value_or(QString()));
  ui_->amountRow->setVisible(!inLibraryCurrency);
  // The stack re-packs on the panel's resize.
  view()->resize(view()->width(), inLibraryCurrency ? kLibraryCurrencyHeight : kForeignCurrencyHeight);
}

void VXInfoGross::doSetAmount() {
  if (!document()) return;
  const std::optional<Decimal> gross = document()->decimal(QStringLiteral("gross"));
  const std::optional<Decimal> amount = document()->decimal(QStringLiteral("amount"));
  // Both amounts have to be present and positive, which also rules out a division by zero. A gross
  // of 200 with an amount of 180 gives the rate 0.9; otherwise the stored rate and its date stay
  // untouched.
  if (!gross || !amount || *gross <= Decimal(0) || *amount <= Decimal(0)) return;
  document()->setValue(QStringLiteral("exchangeRateDate"), Value());
  document()->setValue(QStringLiteral("exchangeRate"), *amount / *gross);
  if (ObjectContext* moc = document()->context()) qySaveAndHandleError(*moc);
}

void VXInfoGross::documentDidChange() {
  highlight_.follow(document() ? ui_->grossTextField : nullptr);
  observer_.setDocument(document());
  // Called directly so that the height and the currency text fit the new document before it
  // changes for the first time.
  setDefaultCurrency();
}

}  // namespace qd
