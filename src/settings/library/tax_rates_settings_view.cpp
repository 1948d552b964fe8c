/*
 * Lets the user add and remove tax rates, with the record's rate table as the only store. Both
 * edits read the whole table, change a copy and write it back; the capsules get their new rates
 * from showSettings when the record reports the change. When the stored table cannot be read, the
 * pane stays locked until replaceTaxRates sets replacing_.
 */
#include "settings/library/tax_rates_settings_view.h"

#include "uikit/localize.h"
#include "uikit/tax_rate_capsule_row.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qd {

TaxRatesSettingsView::TaxRatesSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent)
    : LibrarySettingsPane(library, parent),
      capsules_(new TaxRateCapsuleRow(this)),
      warning_(new QLabel(this)),
      replace_(new QPushButton(localize(QStringLiteral("Replace tax rates")), this)) {
  auto* column = new QVBoxLayout;
  column->addWidget(capsules_);
  warning_->setObjectName(QStringLiteral("taxRatesUnreadable"));
  warning_->setWordWrap(true);
  warning_->setText(localize(QStringLiteral(
      "The stored tax rates cannot be read. They are kept as they are until you replace them.")));
  column->addWidget(warning_);
  replace_->setObjectName(QStringLiteral("replaceTaxRates"));
  column->addWidget(replace_, 0, Qt::AlignLeft);
  auto* layout = new QFormLayout(this);
  layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addRow(localize(QStringLiteral("s.taxRates")), column);
  connect(capsules_, &TaxRateCapsuleRow::addRequested, this, &TaxRatesSettingsView::addTaxRate);
  connect(capsules_, &TaxRateCapsuleRow::removeRequested, this, &TaxRatesSettingsView::removeTaxRate);
  connect(replace_, &QPushButton::clicked, this, &TaxRatesSettingsView::replaceTaxRates);
  followSettings();
}

void TaxRatesSettingsView::addTaxRate() {
  const std::shared_ptr<SettingsSchema> record = settings();
  const std::optional<double> rate = parseTaxRate(capsules_->newTaxRateField()->text());
  if (!record || !rate) return;
  std::optional<TaxRateMap> rates = record->qyReadableTaxRates();
  if (!rates && !replacing_) return;
  // Reached without a readable table only while replacing_ is set; the map then starts empty, and
  // the rate just typed becomes its single entry.
  TaxRateMap table = rates.value_or(TaxRateMap());
  table[qyKeyForTaxRate(*rate)] = TaxRate{*rate};
  capsules_->newTaxRateField()->clear();
  record->setQyTaxRates(table);
}

void TaxRatesSettingsView::removeTaxRate(const QString& key) {
  const std::shared_ptr<SettingsSchema> record = settings();
  if (!record) return;
  std::optional<TaxRateMap> rates = record->qyReadableTaxRates();
  // Does not look at replacing_: without a readable table there is no entry to remove, and writing
  // would lose the stored text.
  if (!rates) return;
  rates->erase(key);
  record->setQyTaxRates(*rates);
}

void TaxRatesSettingsView::replaceTaxRates() {
  // Set first, because showSettings reads it to hide the warning and unlock the capsules before
  // the field gets the focus. Nothing is written yet: the stored text stays until a rate is added.
  replacing_ = true;
  if (const std::shared_ptr<SettingsSchema> record = settings()) showSettings(*record);
  capsules_->newTaxRateField()->setFocus();
}

void TaxRatesSettingsView::showSettings(const SettingsSchema& settings) {
  const std::optional<TaxRateMap> rates = settings.qyReadableTaxRates();
  // A readable table ends the replacing, so if unreadable text arrives later, the warning returns
  // and a new click is needed.
  if (rates) replacing_ = false;
  // Three cases follow: a readable table shows its rates and can be edited; an unreadable one
  // shows the warning and is locked; an unreadable one being replaced shows no rates but can be
  // edited.
  const bool unreadable = !rates && !replacing_;
  warning_->setVisible(unreadable);
  replace_->setVisible(unreadable);
  std::vector<std::pair<QString, TaxRate>> shown;
  for (const auto& [key, rate] : rates.value_or(TaxRateMap())) shown.emplace_back(key, rate);
  capsules_->setRates(shown);
  capsules_->setEditable(!unreadable);
}

}  // namespace qd
