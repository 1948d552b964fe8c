#include "library/new_library/initial_records.h"

#include <cstdio>
#include <cstdlib>

#include "library/new_library/default_templates.h"
#include "model/schema_keys.h"

namespace qd {

QString validKey(const QString& key, const QString& entityName) {
  const std::optional<QStringList> keys = schemaKeys(entityName);
  if (keys && keys->contains(key)) return key;
  std::fprintf(stderr, "Invalid key name %s\n", qPrintable(key));
  std::abort();
}

ValueObject initialSettingsRecord(const QString& currency, const TaxRateMap& taxRates) {
  const QString entity = QStringLiteral("SettingsSchema");
  ValueObject record{{QStringLiteral("_id"), kSharedSettingsUid},
                     {QStringLiteral("_type"), QStringLiteral("settings")},
                     // The wire name of sTaxRatesJson, so it bypasses the attribute check.
                     {QStringLiteral("sTaxRates"), taxRateMapToValue(taxRates)}};
  record[validKey(QStringLiteral("sCurrency"), entity)] = currency;
  record[validKey(QStringLiteral("sShowReference"), entity)] = false;
  for (const char* shown : {"sShowTitle", "sShowTax", "sShowContact", "sShowCategory", "sShowTag",
                            "sShowNotes", "sShowPayment", "sShowBank"}) {
    record[validKey(QLatin1String(shown), entity)] = true;
  }
  record[validKey(QStringLiteral("sTemplateBankReason"), entity)] = makeDefaultTitleTemplate();
  record[validKey(QStringLiteral("sTemplateExport"), entity)] = makeDefaultExportTemplate();
  record[validKey(QStringLiteral("sTemplatePDFBottomLeft"), entity)] = makeDefaultTitleTemplate();
  record[validKey(QStringLiteral("sTemplatePDFBottomRight"), entity)] = makeDefaultAmountTemplate();
  record[validKey(QStringLiteral("sTemplatePDFTopLeft"), entity)] = makeDefaultReferenceNameTemplate();
  record[validKey(QStringLiteral("sTemplatePDFTopRight"), entity)] = makeDefaultDateTemplate();
  record[validKey(QStringLiteral("sTemplateReference"), entity)] = makeDefaultCounterTemplate();
  return record;
}

ValueObject initialLocalRecord(const QString& deviceId) {
  const QString entity = QStringLiteral("LocalSchema");
  return {{QStringLiteral("_id"), deviceId},
          {QStringLiteral("_type"), QStringLiteral("local")},
          {validKey(QStringLiteral("lExportPDF"), entity), true},
          {validKey(QStringLiteral("lExportXLS"), entity), true}};
}

}  // namespace qd
