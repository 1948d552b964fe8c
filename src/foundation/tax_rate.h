// Tax rates and their text forms.
//
// A library keys its tax rates, and every document its tax amounts, by the rate key of
// qyKeyForTaxRate. The keys are stored in libraries and travel between devices, so every
// caller must produce exactly the same texts.

#ifndef QUILLDESK_FOUNDATION_TAX_RATE_H_
#define QUILLDESK_FOUNDATION_TAX_RATE_H_

#include "platform/kit/value.h"

#include <QLocale>
#include <QString>

#include <map>
#include <optional>

namespace qd {

// One tax rate in percent (19 % is 19). JSON form: {"rate": number}.
struct TaxRate {
  double rate = 0;

  Value jsonValue() const;
  // Needs the member "rate" holding a number; other members are ignored.
  static std::optional<TaxRate> fromJSONValue(const Value& value);
  bool operator==(const TaxRate&) const = default;
};

using TaxRateMap = std::map<QString, TaxRate>;

// The rate key: en_US digits, at most four fraction digits (ties to even), no trailing
// zeros: 19 → "19", 5.5 → "5.5", 2.12345678 → "2.1235", 0.00004 → "0".
QString qyKeyForTaxRate(double rate);
QString taxRateKey(double rate);
// A key without a decimal point for one key-path component: the rate × 10000 as an
// integer, computed in 32-bit floats as stored keys expect: 5.5 → "55000".
QString qyKeyForTaxRateKVSafe(double rate);
// A rate typed by the user: "," reads as ".", "%" is dropped; only 0 < rate <= 100 counts.
std::optional<double> parseTaxRate(const QString& typed);
// The rate for display in `locale`: its decimal separator, at most four fraction digits,
// ASCII digits whatever the locale's own digits are.
QString formatTaxRate(double rate, const QLocale& locale = QLocale());
// The VAT rates of the locale's region ("us" without region) keyed by qyKeyForTaxRate;
// empty for a region without a table entry.
TaxRateMap defaultTaxRatesForCurrentRegion(const QLocale& locale = QLocale());

Value taxRateMapToValue(const TaxRateMap& rates);
// Entries that are not valid tax rates are skipped.
TaxRateMap taxRateMapFromValue(const Value& value);

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_TAX_RATE_H_
