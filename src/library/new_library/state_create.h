// StateCreate: what the new-library form edits, the library currency and its tax rates, both
// prefilled from a locale. Nothing reaches the disk from here; the panel's completion reads it.
// Main thread only.

#ifndef QUILLDESK_LIBRARY_NEW_LIBRARY_STATE_CREATE_H_
#define QUILLDESK_LIBRARY_NEW_LIBRARY_STATE_CREATE_H_

#include <QLocale>
#include <QObject>
#include <QString>

#include "foundation/tax_rate.h"

namespace qd {

class StateCreate : public QObject {
  Q_OBJECT

 public:
  // The locale's currency code ("USD" when it has none) and the default VAT rates of its region.
  explicit StateCreate(const QLocale& locale = QLocale(), QObject* parent = nullptr);

  const QString& currency() const { return currency_; }
  void setCurrency(const QString& code);
  const TaxRateMap& taxRates() const { return taxRates_; }
  void setTaxRates(const TaxRateMap& rates);

  // Adds the rate the user typed under its key, replacing an entry with that key; false, and no
  // change, when the text is no rate above 0 and at most 100.
  bool addTaxRate(const QString& typed);
  void removeTaxRate(const QString& key);
  // The rates ordered by number, not by key text: 5.5 comes before 19.
  std::vector<TaxRate> taxRatesByRate() const;
  // "{5.5, 19}"; for the log.
  QString taxRatesDescription() const;

 Q_SIGNALS:
  void currencyChanged();
  void taxRatesChanged();

 private:
  QString currency_;
  TaxRateMap taxRates_;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_NEW_LIBRARY_STATE_CREATE_H_
