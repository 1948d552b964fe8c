/*
 * Reads and writes the library's settings record: a few small integers and a table of tax rates
 * kept as JSON bytes. A row per integer names its accessor, its stored attribute and its fallback;
 * the typed methods and the property table both go through readSmall and writeSmall, so the two
 * routes follow the same rules. The tax rates are decoded again on each read, and an unreadable
 * table can be told from an empty one only through qyReadableTaxRates. Integer setters save at
 * once, while the tax rate setter leaves saving to its caller.
 */
#include "model/settings_schema.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "model/record_lookup.h"
#include "platform/store/context_operations.h"

#include <algorithm>
#include <limits>

namespace qd {
namespace {

// Plain pointers to literals let the rows be compile-time constants; the strings are made at each
// access.
struct SmallSetting {
  const char* accessor;
  const char* attribute;
  int fallback;  // for stored values below 1
};

constexpr SmallSetting kJournal{"qyJournal", "sJournalViewPerYear", 1};
constexpr SmallSetting kFinancialYearDay{"qyFinancialYearDay", "sFinancialYearDay", 1};
constexpr SmallSetting kFinancialYearMonth{"qyFinancialYearMonth", "sFinancialYearMonth", 1};
constexpr SmallSetting kFeaturePages{"qyFeaturePages", "sFeaturePages", 3};
// makeProperties walks this list. A row left out would still work through its typed methods but
// have no property under its accessor name.
constexpr SmallSetting kSmallSettings[] = {kJournal, kFinancialYearDay, kFinancialYearMonth, kFeaturePages};

int readSmall(const SettingsSchema& settings, const SmallSetting& setting) {
  // A missing value, or one that gives no integer, becomes 0 and so takes the fallback: for
  // sFeaturePages both nothing and 0 read as 3, while 2 reads as 2.
  int64_t stored = settings.primitiveValue(QString::fromLatin1(setting.attribute)).asInt().value_or(0);
  return stored < 1 ? setting.fallback : static_cast<int>(stored);
}

// Values below 1 are stored, not refused: writing 0 to sFeaturePages stores 0, which readSmall
// then gives as 3. Writing 40000 stores 32767.
void writeSmall(SettingsSchema& settings, const SmallSetting& setting, int value) {
  // Out-of-range values are a caller's mistake; the nearest storable value is kept.
  int64_t clamped = std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                        std::numeric_limits<int16_t>::max());
  settings.setValue(QString::fromLatin1(setting.attribute), clamped);
  // Saves the whole context, so other pending changes in it go along; a record outside a context
  // just keeps the value.
  if (settings.context()) qySaveAndHandleError(*settings.context());
}

// All or nothing: one member without a readable rate discards the whole table. The error text is
// written on each failing path and left alone on success, so the pointer must not be null.
std::optional<TaxRateMap> decodeTaxRates(const QByteArray& json, QString* error) {
  JSONParseError parseError;
  std::optional<Value> value = parseJSON(json, &parseError);
  if (!value) {
    *error = parseError.message;
    return std::nullopt;
  }
  // Valid JSON may still be an array or a number, which has no keys to map.
  if (!value->isObject()) {
    *error = QStringLiteral("the tax rates are no JSON object");
    return std::nullopt;
  }
  TaxRateMap rates;
  for (const auto& [key, member] : value->toObject()) {
    std::optional<TaxRate> rate = TaxRate::fromJSONValue(member);
    if (!rate) {
      *error = QStringLiteral("the tax rate \"%1\" has no numeric rate").arg(key);
      return std::nullopt;
    }
    rates.emplace(key, *rate);
  }
  return rates;
}

PropertyTable makeProperties() {
  PropertyTable t(&BaseSchema::properties());
  // The lambdas copy the row, so they do not depend on the loop variable. They cast without a
  // check: the table fits SettingsSchema records only.
  for (const SmallSetting& setting : kSmallSettings)
    t.add({QString::fromLatin1(setting.accessor),
           [setting](const Record& r) { return Value(readSmall(static_cast<const SettingsSchema&>(r), setting)); },
           [setting](Record& r, const Value& v) {
             // A value that gives no integer is refused with false, and nothing is written or
             // saved.
             auto value = v.asInt();
             if (value) writeSmall(static_cast<SettingsSchema&>(r), setting, static_cast<int>(*value));
             return value.has_value();
           },
           {QString::fromLatin1(setting.attribute)}});
  // Has no setter: the list has lost the keys, so the table could not be rebuilt from it.
  t.add({QStringLiteral("qyTaxRatesList"),
         [](const Record& r) {
           ValueArray rates;
           for (double rate : static_cast<const SettingsSchema&>(r).qyTaxRatesList()) rates.push_back(rate);
           return Value(std::move(rates));
         },
         nullptr,
         {QStringLiteral("sTaxRatesJson")}});
  return t;
}

}  // namespace

const PropertyTable& SettingsSchema::properties() {
  static const PropertyTable table = makeProperties();
  return table;
}

std::shared_ptr<SettingsSchema> SettingsSchema::qySingletonWithMoc(ObjectContext& moc) {
  if (auto existing = fetchRecord<SettingsSchema>(kSharedUid, &moc)) return existing;
  // The lookup above passes over a deleted record; this one finds it and revives it, values
  // included, so no second record with the shared uid appears beside it.
  auto settings = fetchReviveOrInsertRecord<SettingsSchema>(kSharedUid, kSharedTitle, moc);
  qySaveAndHandleError(moc);
  return settings;
}

// Unreadable text looks like an empty table here. Code that edits the table and writes it back
// needs qyReadableTaxRates, or it would replace text it could not read.
TaxRateMap SettingsSchema::qyTaxRates() const { return qyReadableTaxRates().value_or(TaxRateMap()); }

std::optional<TaxRateMap> SettingsSchema::qyReadableTaxRates() const {
  Value json = primitiveValue(QStringLiteral("sTaxRatesJson"));
  // An unset attribute is no error: it gives the empty table without a warning.
  if (!json.isBytes()) return TaxRateMap();
  QString error;
  std::optional<TaxRateMap> rates = decodeTaxRates(json.toBytes(), &error);
  if (!rates) LumoLogger::log().warn(QStringLiteral("Error decoding tax rates: ") + error);
  return rates;
}

void SettingsSchema::setQyTaxRates(const TaxRateMap& rates) {
  setValue(QStringLiteral("sTaxRatesJson"), stableJSONBytes(taxRateMapToValue(rates)));
}

std::vector<double> SettingsSchema::qyTaxRatesList() const {
  std::vector<double> rates;
  for (const auto& [key, rate] : qyTaxRates()) rates.push_back(rate.rate);
  // The map yields rates in its own order, not by size: 19 then 7 becomes 7, 19.
  std::sort(rates.begin(), rates.end());
  return rates;
}

int SettingsSchema::qyJournal() const { return readSmall(*this, kJournal); }
int SettingsSchema::qyFinancialYearDay() const { return readSmall(*this, kFinancialYearDay); }
int SettingsSchema::qyFinancialYearMonth() const { return readSmall(*this, kFinancialYearMonth); }
int SettingsSchema::qyFeaturePages() const { return readSmall(*this, kFeaturePages); }
void SettingsSchema::setQyJournal(int value) { writeSmall(*this, kJournal, value); }
void SettingsSchema::setQyFinancialYearDay(int value) { writeSmall(*this, kFinancialYearDay, value); }
void SettingsSchema::setQyFinancialYearMonth(int value) { writeSmall(*this, kFinancialYearMonth, value); }
void SettingsSchema::setQyFeaturePages(int value) { writeSmall(*this, kFeaturePages, value); }

}  // namespace qd
