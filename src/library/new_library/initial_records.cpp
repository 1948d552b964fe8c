/*
 * Assembles the first two records of a library as plain key-value objects, not as model objects.
 * Attribute names pass through validKey while the record is built, so a mismatch with the schema
 * ends the program before a record is returned.
 */
#include "library/new_library/initial_records.h"

#include <cstdio>
#include <cstdlib>

#include "model/schema_keys.h"
#include "model/tokens/standard_tokens.h"

namespace qd {

QString validKey(const QString& key, const QString& entityName) {
  // An entity without a schema yields no keys and stops the program just as an unknown key does.
  const std::optional<QStringList> keys = schemaKeys(entityName);
  if (keys && keys->contains(key)) return key;
  std::fprintf(stderr, "Invalid key name %s\n", qPrintable(key));
  // Unlike an assert, this also stops release builds.
  std::abort();
}

ValueObject initialSettingsRecord(const QString& currency, const TaxRateMap& taxRates) {
  const QString entity = QStringLiteral("SettingsSchema");
  ValueObject record{{QStringLiteral("_id"), kSharedSettingsUid},
                     {QStringLiteral("_type"), QStringLiteral("settings")},
                     // The wire name of sTaxRatesJson, so it bypasses the attribute check.
                     {QStringLiteral("sTaxRates"), taxRateMapToValue(taxRates)}};
  record[validKey(QStringLiteral("sCurrency"), entity)] = currency;
  // Written out as false, so the record states the choice and does not leave it absent.
  record[validKey(QStringLiteral("sShowReference"), entity)] = false;
  for (const char* shown : {"sShowTitle", "sShowTax", "sShowContact", "sShowCategory", "sShowTag",
                            "sShowNotes", "sShowPayment", "sShowBank"}) {
    record[validKey(QLatin1String(shown), entity)] = true;
  }
  // The keys come from the standard token list, so a template key added there is included here,
  // provided SettingsSchema has it.
  for (const QString& key : templateSettingKeys()) record[validKey(key, entity)] = defaultTemplateText(key);
  return record;
}

ValueObject initialLocalRecord(const QString& deviceId) {
  const QString entity = QStringLiteral("LocalSchema");
  // The device id serves as the record's own id, which ties the record to one machine.
  return {{QStringLiteral("_id"), deviceId},
          {QStringLiteral("_type"), QStringLiteral("local")},
          {validKey(QStringLiteral("lExportPDF"), entity), true},
          {validKey(QStringLiteral("lExportXLS"), entity), true}};
}

}  // namespace qd
