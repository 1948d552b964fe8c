/*
 * Holds a currency code and a map of tax rates under their keys, and signals changes so that a
 * form can redraw. The setters compare first and stay silent when nothing changes; the log text is
 * built from the same ordered list that taxRatesByRate returns.
 */
#include "library/new_library/state_create.h"

#include <QStringList>
#include <algorithm>

namespace qd {

StateCreate::StateCreate(const QLocale& locale, QObject* parent)
    : QObject(parent),
      currency_(locale.currencySymbol(QLocale::CurrencyIsoCode)),
      taxRates_(defaultTaxRatesForCurrentRegion(locale)) {
  if (currency_.isEmpty()) currency_ = QStringLiteral("USD");
}

void StateCreate::setCurrency(const QString& code) {
  if (code == currency_) return;
  currency_ = code;
  Q_EMIT currencyChanged();
}

void StateCreate::setTaxRates(const TaxRateMap& rates) {
  if (rates == taxRates_) return;
  taxRates_ = rates;
  Q_EMIT taxRatesChanged();
}

// Unlike setTaxRates this signals on success even when the key already held the same rate.
bool StateCreate::addTaxRate(const QString& typed) {
  const std::optional<double> rate = parseTaxRate(typed);
  if (!rate) return false;
  taxRates_[qyKeyForTaxRate(*rate)] = TaxRate{*rate};
  Q_EMIT taxRatesChanged();
  return true;
}

void StateCreate::removeTaxRate(const QString& key) {
  // erase returns the number of entries removed, so an unknown key signals nothing.
  if (taxRates_.erase(key) > 0) Q_EMIT taxRatesChanged();
}

std::vector<TaxRate> StateCreate::taxRatesByRate() const {
  std::vector<TaxRate> rates;
  for (const auto& [key, rate] : taxRates_) rates.push_back(rate);
  // As text "19" sorts before "5.5"; comparing the numbers puts 5.5 first.
  std::sort(rates.begin(), rates.end(), [](const TaxRate& a, const TaxRate& b) { return a.rate < b.rate; });
  return rates;
}

QString StateCreate::taxRatesDescription() const {
  QStringList keys;
  for (const TaxRate& rate : taxRatesByRate()) keys << qyKeyForTaxRate(rate.rate);
  // No rates give "{}".
  return QStringLiteral("{%1}").arg(keys.join(QStringLiteral(", ")));
}

}  // namespace qd
