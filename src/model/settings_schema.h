// SettingsSchema: the one record per library with the settings that travel between devices
// (currency, tax rates, templates, shown panels, features, journal and financial year).

#ifndef QUILLDESK_MODEL_SETTINGS_SCHEMA_H_
#define QUILLDESK_MODEL_SETTINGS_SCHEMA_H_

#include "foundation/tax_rate.h"
#include "model/base_schema.h"

#include <QLatin1String>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

class SettingsSchema : public SchemaClass<SettingsSchema> {
 public:
  static constexpr QLatin1String kEntityName{"SettingsSchema"};
  static constexpr QLatin1String kSharedUid{"00000000000000000000000001"};
  static constexpr QLatin1String kSharedTitle{"Shared settings"};
  using SchemaClass::SchemaClass;

  static const PropertyTable& properties();
  const PropertyTable* propertyTable() const override { return &properties(); }

  // The library's settings record in the context; made with the fixed uid and saved when
  // the context has none that is not deleted. A failed save is logged; the record is
  // returned all the same.
  static std::shared_ptr<SettingsSchema> qySingletonWithMoc(ObjectContext& moc);

  // sTaxRatesJson as a table of rate key to rate. Unset gives the empty table; unreadable
  // or wrongly shaped text too, after one warning. Writing stores the sorted compact JSON
  // text ("{}" for an empty table) and saves nothing.
  TaxRateMap qyTaxRates() const;
  void setQyTaxRates(const TaxRateMap& rates);
  // The stored table as qyTaxRates reads it, or none when sTaxRatesJson holds text that is
  // no table of rates (logged like qyTaxRates).
  std::optional<TaxRateMap> qyReadableTaxRates() const;
  // The rates, ascending; a rate under two keys appears twice.
  std::vector<double> qyTaxRatesList() const;

  // The small integer settings; a stored value below 1 (never set) reads as the default:
  // journal 1, financial year day 1 and month 1, feature pages 3. The setters store the
  // value, clamped to the int16 range, and save the record's context with it.
  int qyJournal() const;
  int qyFinancialYearDay() const;
  int qyFinancialYearMonth() const;
  int qyFeaturePages() const;
  void setQyJournal(int value);
  void setQyFinancialYearDay(int value);
  void setQyFinancialYearMonth(int value);
  void setQyFeaturePages(int value);
};

}  // namespace qd

#endif  // QUILLDESK_MODEL_SETTINGS_SCHEMA_H_
