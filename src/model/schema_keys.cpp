/*
 * Builds one table from entity name to attribute names on first use and answers both lookups from
 * it. An entry is the shared base list, alone or with the entity's own names appended, so a name
 * added to the base list reaches all the entities at once.
 */
#include "model/schema_keys.h"

namespace qd {
namespace {

QHash<QString, QStringList> makeTable() {
  // Stands at the front of each entry, so a name listed here must not return in an entity's own
  // list: joining string lists keeps duplicates.
  const QStringList base = {"archived", "dateCreated", "dateUpdated", "deleted_", "name", "notes",
                            "syncHistory_", "syncTime_", "title", "type", "uid"};
  // Includes category and contact, the uids that link a document to those records, and metaData,
  // the text smart assignment compares.
  const QStringList document = {
      "amount",  "asset",          "assetOriginal",   "busy",         "category", "confirmed",
      "contact", "content",        "credit",          "currencyCode", "date",     "doctype",
      "errorMessage", "exchangeRate", "exchangeRateDate", "gross",    "iban",     "importGroupDate",
      "metaData", "ocr",           "paymentDate",     "reference",    "star",     "statusCode",
      "statusMessage", "tagsJson", "tax",             "taxDetailsJson", "urlString"};
  // These names start with l and a capital, those of the settings with s and a capital; no base
  // name does either, so neither list can repeat one.
  const QStringList local = {
      "lDashboardAmountsNet", "lExportCSV", "lExportColumns", "lExportDATEV", "lExportJSON",
      "lExportOriginal", "lExportPDF", "lExportPDFDuplex", "lExportPDFFormatted", "lExportPDFMode",
      "lExportSign", "lExportXLS", "lExportXLSGrouped", "lExportZIP", "lReportAttach",
      "lReportAttachFormatted", "lReportColumns", "lReportLandscape", "lReportSign", "lReportSum",
      "lReportTitle", "lShowArchived", "lTemplate"};
  // The financial-year keys are settings like the others; without them here the first day
  // and month of the financial year would never reach the other devices.
  const QStringList settings = {
      "sCurrency", "sDidMigrateFromPlist", "sFeatureCurrency", "sFeatureDateFormatMDY", "sFeaturePages",
      "sFeaturePlainNumbers", "sFinancialYearDay", "sFinancialYearMonth", "sImportDateRecent",
      "sJournalViewPerYear", "sPaymentDateSignificant", "sReferenceCounter", "sSepaDebitorBIC",
      "sSepaDebitorIBAN", "sSepaDebitorName", "sShowBank", "sShowCategory", "sShowContact", "sShowNotes",
      "sShowPayment", "sShowReference", "sShowTag", "sShowTax", "sShowTitle", "sTaxRatesJson",
      "sTemplateBankReason", "sTemplateExport", "sTemplatePDFBottomLeft", "sTemplatePDFBottomRight",
      "sTemplatePDFTopLeft", "sTemplatePDFTopRight", "sTemplateReference"};
  // A name may serve two entities, as mode does here and in DocumentTypeSchema, because the lists
  // are looked up per entity.
  const QStringList source = {"active", "deleteAfterImport", "did", "folderPath", "mode", "pattern"};
  // The keys must equal the entity names callers ask with, case included. ContactSchema, for
  // example, gets twelve names: the eleven base ones, then iban.
  return {
      {"CategorySchema", base},
      {"TagSchema", base},
      {"ContactSchema", base + QStringList{"iban"}},
      {"DocumentTypeSchema", base + QStringList{"mode"}},
      {"DocumentSchema", base + document},
      {"LocalSchema", base + local},
      {"SettingsSchema", base + settings},
      {"SourceSchema", base + source},
  };
}

}  // namespace

const QHash<QString, QStringList>& schemaKeysByEntityName() {
  static const QHash<QString, QStringList> kTable = makeTable();
  return kTable;
}

std::optional<QStringList> schemaKeys(const QString& entityName) {
  auto it = schemaKeysByEntityName().constFind(entityName);
  // Both calls return the same static table, so the iterator may be compared with this end. No
  // value means an unknown entity, not one without attributes.
  if (it == schemaKeysByEntityName().constEnd()) return std::nullopt;
  return *it;
}

}  // namespace qd
