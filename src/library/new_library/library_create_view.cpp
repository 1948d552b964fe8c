/*
 * Shows the currency and tax rates for a new library and passes the user's changes on. StateCreate
 * holds the values: the widgets call its setters, its change signals come back, and the show
 * methods redraw from it.
 */
#include "library/new_library/library_create_view.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "foundation/tax_rate.h"
#include "library/currency_codes.h"
#include "library/new_library/state_create.h"
#include "uikit/localize.h"
#include "uikit/tax_rate_capsule_row.h"

namespace qd {

QyLibraryCreateView::QyLibraryCreateView(StateCreate* state, QWidget* parent)
    : QGroupBox(localize(QStringLiteral("Create a new library")), parent), state_(state) {
  auto* form = new QFormLayout(this);
  currencyLabel_ = new QLabel(this);
  currencyPicker_ = new QComboBox(this);
  currencyPicker_->addItems(allCurrencyCodes());
  form->addRow(currencyLabel_, currencyPicker_);

  rates_ = new TaxRateCapsuleRow(this);
  form->addRow(localize(QStringLiteral("Tax Rates")), rates_);

  // Connected after addItems, which selects the first code and would otherwise overwrite the
  // currency already in the state.
  connect(currencyPicker_, &QComboBox::currentTextChanged, state_, &StateCreate::setCurrency);
  connect(state_, &StateCreate::currencyChanged, this, &QyLibraryCreateView::showCurrency);
  connect(state_, &StateCreate::taxRatesChanged, this, &QyLibraryCreateView::showTaxRates);
  connect(rates_, &TaxRateCapsuleRow::addRequested, this, &QyLibraryCreateView::addTypedTaxRate);
  connect(rates_, &TaxRateCapsuleRow::removeRequested, state_, &StateCreate::removeTaxRate);
  // The signals report changes only, so the starting values are shown by hand.
  showCurrency();
  showTaxRates();
}

void QyLibraryCreateView::addTypedTaxRate() {
  // The field is cleared only when the rate was accepted; rejected text stays for the user to
  // correct.
  if (state_->addTaxRate(rates_->newTaxRateField()->text())) rates_->newTaxRateField()->clear();
}

void QyLibraryCreateView::showCurrency() {
  currencyLabel_->setText(localize(QStringLiteral("Currency ")) + state_->currency());
  // Ends the round trip from picker to state and back. A code not in the list leaves this
  // non-editable picker as it was, while the label still shows it.
  if (currencyPicker_->currentText() != state_->currency())
    currencyPicker_->setCurrentText(state_->currency());
}

void QyLibraryCreateView::showTaxRates() {
  std::vector<std::pair<QString, TaxRate>> rates;
  for (const TaxRate& rate : state_->taxRatesByRate()) rates.emplace_back(qyKeyForTaxRate(rate.rate), rate);
  rates_->setRates(rates);
}

}  // namespace qd
