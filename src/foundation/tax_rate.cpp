/*
 * Converts tax rates between doubles, key texts, typed and displayed texts, and JSON values. The
 * rate key ties the parts together: the region table holds plain doubles, and
 * defaultTaxRatesForCurrentRegion files each under the text that qyKeyForTaxRate makes of it. The
 * two map conversions carry existing keys over unchanged and do not derive them again from the
 * rates. Apart from constant tables built on first use, the functions share no state.
 */
#include "foundation/tax_rate.h"

#include "platform/kit/decimal.h"

#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace qd {

namespace {

struct RegionRates {
  const char* region;
  std::vector<double> rates;
};

// Region codes must be lower case and appear once: the lookup lowers the locale's code and
// compares exactly.
const std::vector<RegionRates>& vatRatesByRegion() {
  static const std::vector<RegionRates> kTable = {
      {"at", {20, 13, 10}},   {"au", {10}},         {"ba", {17}},           {"be", {21, 12, 6}},
      {"bg", {20, 9}},        {"ca", {15, 13, 9.975, 5}}, {"ch", {8.1, 3.8, 2.6}}, {"cn", {13, 9, 6, 3}},
      {"cy", {19, 9, 5}},     {"cz", {21, 12}},     {"de", {19, 7}},        {"dk", {25}},
      {"ee", {22, 13, 9}},    {"el", {24, 13, 6}},  {"es", {21, 10, 4}},    {"fi", {25.5, 14, 10}},
      {"fr", {20, 10, 5.5, 2.1}}, {"gb", {20, 5}},  {"gr", {24, 13, 6}},    {"hr", {25, 13, 5}},
      {"hu", {27, 18, 5}},    {"ie", {23, 13.5, 9, 4.8}}, {"il", {17, 7.5}}, {"is", {24, 11}},
      {"it", {22, 10, 5, 4}}, {"jp", {8}},          {"li", {7.7, 3.7, 2.5}}, {"lk", {18}},
      {"lt", {21, 9, 5}},     {"lu", {17, 14, 8, 3}}, {"lv", {21, 12, 5}},  {"me", {21, 7}},
      {"mk", {18, 5}},        {"mt", {18, 7, 5}},   {"nl", {21, 9}},        {"no", {25, 15, 12}},
      {"nz", {15}},           {"pl", {23, 8, 5}},   {"pt", {23, 13, 6}},    {"ro", {19, 9, 5}},
      {"rs", {20, 10}},       {"ru", {20, 10}},     {"se", {25, 12, 6}},    {"sg", {9}},
      {"si", {22, 9.5, 5}},   {"sk", {23, 10}},     {"tr", {18, 8, 1}},     {"ua", {20, 7}},
      {"xi", {20, 5}},
  };
  return kTable;
}

// Rounds to `places` fraction digits with ties going to the even neighbour.
Decimal roundedHalfEven(const Decimal& value, int places) {
  // Relies on rounded() sending ties away from zero and corrects only those that land on an odd
  // last digit. With four places, 2.00005 scales to 20000.5 and rounds to 20001, which is odd, so
  // it steps back to 20000 and gives 2. For 0.00015 the scaled 1.5 rounds to 2, which is even and
  // stays. Negative values step back by adding 1.
  const Decimal away = value.rounded(places);
  Decimal scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  const Decimal scaled = value * scale;
  // A tie has a fraction of exactly one half: the scaled value is no integer, but its double is.
  const bool tie = !scaled.isInteger() && (scaled * 2).isInteger();
  if (!tie) return away;
  const Decimal awayScaled = away * scale;
  if ((awayScaled / 2).isInteger()) return away;
  return (awayScaled + (value.isNegative() ? 1 : -1)) / scale;
}

}  // namespace

Value TaxRate::jsonValue() const { return Value{{QStringLiteral("rate"), Value(rate)}}; }

std::optional<TaxRate> TaxRate::fromJSONValue(const Value& value) {
  const Value& rate = value[QStringLiteral("rate")];
  if (!rate.isNumber()) return std::nullopt;
  return TaxRate{*rate.asDouble()};
}

QString qyKeyForTaxRate(double rate) {
  // Rounding works on the shortest decimal text of the double, as a number formatter does.
  const Decimal exact = Decimal::fromDouble(rate);
  // NaN has no digits to round, so it keeps Qt's own text.
  if (exact.isNaN()) return QString::number(rate);
  return roundedHalfEven(exact, 4).toString();
}

QString taxRateKey(double rate) { return qyKeyForTaxRate(rate); }

QString qyKeyForTaxRateKVSafe(double rate) {
  // The product must stay a float: computing it in double could round differently and miss keys
  // already stored.
  const float product = static_cast<float>(rate) * 10000.0f;
  // Converting NaN or infinity to an integer would be undefined behaviour.
  if (!std::isfinite(product)) return QString::number(rate);
  // The largest float below one half. Adding a full 0.5 to the float just under 0.5 would round up
  // to 1 and turn a product that belongs to 0 into 1. An exact 0.5 still reaches 1, and copysign
  // mirrors this for negative products.
  const float half = std::nextafter(0.5f, 0.0f);
  const float rounded = std::trunc(product + std::copysign(half, product));
  return QString::number(static_cast<qlonglong>(rounded));
}

std::optional<double> parseTaxRate(const QString& typed) {
  QString text = typed;
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  text.remove(QLatin1Char('%'));
  static const QRegularExpression kPlainNumber(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  // Trimming comes after the percent sign is gone, so the space in "19 %" disappears too.
  text = text.trimmed();
  if (!kPlainNumber.match(text).hasMatch()) return std::nullopt;
  const double rate = text.toDouble();
  if (!(rate > 0) || rate > 100) return std::nullopt;
  return rate;
}

QString formatTaxRate(double rate, const QLocale& locale) {
  if (!std::isfinite(rate)) return QString::number(rate, 'f', 1);
  // ASCII digits in every locale (Arabic or Bengali ones would read as another text
  // elsewhere); only the decimal separator is the locale's.
  QString text = QString::number(rate, 'f', 4);
  // Zeros are stripped only down to the point: "20.0000" becomes "20." and then "20", keeping the
  // zero of the integer part. The locale's separator goes in last because these steps look for
  // ".".
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text.replace(QLatin1Char('.'), locale.decimalPoint());
}

TaxRateMap defaultTaxRatesForCurrentRegion(const QLocale& locale) {
  QString region = QStringLiteral("us");
  if (locale.territory() != QLocale::AnyTerritory) region = QLocale::territoryToCode(locale.territory()).toLower();
  TaxRateMap rates;
  for (const RegionRates& entry : vatRatesByRegion()) {
    if (region != QLatin1String(entry.region)) continue;
    // For "de" this gives the keys "19" and "7". The map sorts them as text, so iteration does not
    // follow the size of the rates.
    for (const double rate : entry.rates) rates[qyKeyForTaxRate(rate)] = TaxRate{rate};
  }
  return rates;
}

Value taxRateMapToValue(const TaxRateMap& rates) {
  ValueObject object;
  for (const auto& [key, rate] : rates) object.emplace(key, rate.jsonValue());
  return Value(std::move(object));
}

TaxRateMap taxRateMapFromValue(const Value& value) {
  TaxRateMap rates;
  for (const auto& [key, member] : value.toObject()) {
    if (const std::optional<TaxRate> rate = TaxRate::fromJSONValue(member)) rates[key] = *rate;
  }
  return rates;
}

}  // namespace qd
