/*
 * Turns documents into the rows and columns of a tabular export. The currency and tax rates are
 * read from the library once and then feed both the row values and the column catalogue, which
 * meet through the column ids. A saved configuration is merged into the catalogue, and the merged
 * columns then decide which headers and cells come out and in what order. Headers and cells must
 * be made from the same column array to line up.
 */
#include "export/export_columns.h"

#include "foundation/tax_rate.h"
#include "library/vx_ledra_library.h"
#include "model/document_display_values.h"
#include "model/document_services.h"
#include "model/document_tags.h"
#include "model/export_file_names.h"
#include "model/settings_schema.h"
#include "model/tax_details.h"
#include "uikit/localize.h"

namespace qd {

namespace {

// These two helpers turn a missing value into the empty text, so a row keeps its key and a missing
// amount does not look like zero.
Value textOrEmpty(const std::optional<QString>& text) { return Value(text.value_or(QString())); }
Value decimalOrEmpty(const std::optional<Decimal>& amount) { return amount ? Value(*amount) : Value(QString()); }

enum class Width { kFixed, kFlexible };

// A column carries either "fixed" or a "col" weight of 3, not both. "align" and "sum" are set only
// when wanted, so their absence means no.
Value entry(const QString& id, const QString& title, bool hidden, Width width, bool amount = false,
            bool sum = false) {
  Value column = ValueObject{{QStringLiteral("id"), id},
                             {QStringLiteral("title"), title},
                             {QStringLiteral("hidden"), hidden}};
  if (width == Width::kFixed)
    column.insert(QStringLiteral("fixed"), true);
  else
    column.insert(QStringLiteral("col"), 3);
  if (amount) column.insert(QStringLiteral("align"), 1);
  if (sum) column.insert(QStringLiteral("sum"), true);
  return column;
}

}  // namespace

// The result holds its own copies, so rows and catalogue made from one result agree even if the
// settings change in between. Without a settings record the rate list stays empty and there are no
// columns per rate.
ExportLibrary ExportLibrary::of(VXLedraLibrary& library) {
  ExportLibrary facts{library.libraryCurrencyCode(), {}};
  if (std::shared_ptr<SettingsSchema> settings = library.settingsSynced()) facts.taxRates = settings->qyTaxRatesList();
  return facts;
}

// Rows and catalogue both build their per-rate ids here. A change to the form affects both alike,
// but saved configurations with the former ids would no longer match.
QString exportTaxRateKey(double rate) { return QStringLiteral("tax") + qyKeyForTaxRate(rate); }

ValueObject valuesForDocumentSchema(const DocumentSchema& document, const ExportLibrary& library, bool sign) {
  const bool receipt = document.qyReadIsReceipt();
  // The rate and its date are filled only for receipts in a currency other than the default one;
  // elsewhere their cells are empty even if the document stores values.
  const bool foreignReceipt = receipt && !document.isDefaultCurrency();
  const Value exchangeRate = document.primitiveValue(QStringLiteral("exchangeRate"));
  const Value exchangeRateDate = document.primitiveValue(QStringLiteral("exchangeRateDate"));
  // Direction counts only for receipts. Any other document gets the neutral kind, whatever its
  // credit value.
  QString kind = QStringLiteral("export.doctype.document");
  if (receipt) kind = document.qyIsCredit() ? QStringLiteral("export.doctype.credit") : QStringLiteral("export.doctype.debit");

  // "type" has no column in the catalogue, so it reaches no cell through the catalogue's columns.
  ValueObject row{
      {QStringLiteral("type"), QStringLiteral("row")},
      {QStringLiteral("reference"), textOrEmpty(document.text(QStringLiteral("name")))},
      {QStringLiteral("title"), textOrEmpty(document.text(QStringLiteral("title")))},
      {QStringLiteral("date"), dateString(document)},
      {QStringLiteral("note"), textOrEmpty(document.text(QStringLiteral("notes")))},
      {QStringLiteral("provider"), textOrEmpty(document.qyContactTitle())},
      {QStringLiteral("category"), textOrEmpty(document.qyCategoryTitle())},
      {QStringLiteral("tags"), qyTagsAsCommaSeparatedString(document)},
      {QStringLiteral("tax"), decimalOrEmpty(sign ? document.signedTax() : document.qyReadTax())},
      {QStringLiteral("gross"), decimalOrEmpty(sign ? document.signedGross() : document.qyGross())},
      {QStringLiteral("currency"), textOrEmpty(document.qyReadCurrencyCode())},
      {QStringLiteral("taxNorm"), decimalOrEmpty(sign ? signedTaxNormalized(document) : taxNormalized(document))},
      {QStringLiteral("netNorm"), decimalOrEmpty(sign ? signedNetNormalized(document) : netNormalized(document))},
      {QStringLiteral("exchangeRate"),
       foreignReceipt ? decimalOrEmpty(exchangeRate.asDecimal()) : Value(QString())},
      {QStringLiteral("exchangeRateDate"),
       foreignReceipt && exchangeRateDate.isDate() ? exchangeRateDate : Value(QString())},
      {QStringLiteral("amount"),
       decimalOrEmpty(sign ? signedAmountNormalized(document) : amountNormalized(document))},
      {QStringLiteral("paid"), document.qyPaymentDate() ? Value(*document.qyPaymentDate()) : Value(QString())},
      {QStringLiteral("filename"), promisedFileName(document)},
      {QStringLiteral("credit"), localize(kind)},
  };
  // Signed like the other amounts: negated only for a debit, not for an unset direction.
  const Value credit = document.primitiveValue(QStringLiteral("credit"));
  // The signed getters above already carry their sign, but taxForRate is called without one, so
  // the per-rate amounts are negated here. For a debit 19.00 becomes -19.00.
  const bool negate = sign && credit.isBool() && !credit.toBool();
  for (double rate : library.taxRates) {
    // Documents that are not receipts get an empty text for each rate, so the key is still
    // present.
    std::optional<Decimal> amount = receipt ? taxForRate(document, rate) : std::nullopt;
    if (amount && negate) amount = -*amount;
    row[exportTaxRateKey(rate)] = decimalOrEmpty(amount);
  }
  return row;
}

ValueArray exportColumnCatalogue(const ExportLibrary& library) {
  const QString currency = library.currency;
  // The text is looked up with its %1 still in place and the currency is filled in afterwards, so
  // a translation can put it where it likes.
  auto inCurrency = [&](const char* key) { return localize(QString::fromUtf8(key)).arg(currency); };
  ValueArray columns{
      entry(QStringLiteral("reference"), localize(QStringLiteral("Reference")), true, Width::kFixed),
      entry(QStringLiteral("date"), localize(QStringLiteral("Date")), false, Width::kFixed),
      entry(QStringLiteral("paid"), localize(QStringLiteral("Paid")), true, Width::kFixed),
      entry(QStringLiteral("provider"), localize(QStringLiteral("Contact")), false, Width::kFlexible),
      entry(QStringLiteral("category"), localize(QStringLiteral("Category")), false, Width::kFlexible),
      entry(QStringLiteral("tags"), localize(QStringLiteral("Tags")), false, Width::kFlexible),
      entry(QStringLiteral("title"), localize(QStringLiteral("Title")), true, Width::kFlexible),
      entry(QStringLiteral("filename"), localize(QStringLiteral("Export File Name")), true, Width::kFlexible),
      entry(QStringLiteral("note"), localize(QStringLiteral("Note")), false, Width::kFlexible),
      entry(QStringLiteral("currency"), localize(QStringLiteral("Currency")), true, Width::kFixed),
      entry(QStringLiteral("tax"), localize(QStringLiteral("Tax")), true, Width::kFixed, true, true),
      entry(QStringLiteral("gross"), localize(QStringLiteral("Amount")), true, Width::kFixed, true, true),
      entry(QStringLiteral("taxNorm"), inCurrency("Tax in %1"), false, Width::kFixed, true, true),
      entry(QStringLiteral("netNorm"), inCurrency("Net in %1"), false, Width::kFixed, true, true),
      entry(QStringLiteral("amount"), inCurrency("Amount in %1"), false, Width::kFixed, true, true),
      entry(QStringLiteral("exchangeRate"), localize(QStringLiteral("Exchange Rate")), true, Width::kFixed, true),
      entry(QStringLiteral("exchangeRateDate"), localize(QStringLiteral("Exchange Rate Date")), true, Width::kFixed),
      entry(QStringLiteral("credit"), localize(QStringLiteral("Credit & Debit")), true, Width::kFlexible),
  };
  // Index 8 is "note". Inserting or moving an entry before it in the list above means adjusting
  // this index.
  columns[8].insert(QStringLiteral("wrapped"), true);
  // "Tax %1%" with 19 becomes "Tax 19%", as the last percent sign has no digit after it and is
  // kept. The id and the title are formatted by different functions.
  for (double rate : library.taxRates)
    columns.push_back(entry(exportTaxRateKey(rate), localize(QStringLiteral("Tax %1%")).arg(formatTaxRate(rate)),
                            false, Width::kFixed, true, true));
  return columns;
}

ValueArray mergedExportColumns(const ValueArray& catalogue, const std::optional<Value>& saved) {
  // An empty saved array passes this check and ends up as the full catalogue, because each entry
  // is then appended below.
  if (!saved || !saved->isArray()) return catalogue;
  ValueArray merged;
  for (const Value& column : saved->toArray())
    if (column.isObject()) merged.push_back(column);
  for (const Value& column : catalogue) {
    const QString id = column[QStringLiteral("id")].toString();
    // Finds the first entry with the id. If a saved configuration repeats an id, the later ones
    // keep their saved layout keys.
    auto match = std::find_if(merged.begin(), merged.end(),
                              [&](const Value& candidate) { return candidate[QStringLiteral("id")].toString() == id; });
    if (match == merged.end()) {
      merged.push_back(column);
      // Appending may move the entries in memory and invalidate match, so it is not used after
      // this. The next round searches again.
      continue;
    }
    // A saved "date" column titled "When" and hidden stays so, but takes "fixed" from the
    // catalogue. Keys are only set, not removed: one that just the saved entry has remains.
    for (const auto& [key, value] : column.toObject())
      if (key != QLatin1String("title") && key != QLatin1String("hidden")) match->insert(key, value);
  }
  return merged;
}

bool isHiddenExportColumn(const Value& entry) { return entry[QStringLiteral("hidden")].toBool(); }

// Skips by the same test as exportRowCells, which keeps the two lists equally long for the same
// columns.
QStringList localizedHeaders(const ValueArray& columns) {
  QStringList headers;
  for (const Value& column : columns)
    if (!isHiddenExportColumn(column)) headers.append(column[QStringLiteral("title")].toString());
  return headers;
}

ValueArray exportRowCells(const ValueObject& row, const ValueArray& columns) {
  const std::shared_ptr<const DocumentServices> services = documentServices();
  ValueArray cells;
  for (const Value& column : columns) {
    if (isHiddenExportColumn(column)) continue;
    // Looked up by id, not by position, so saved columns may stand in any order. A saved rate
    // column the library no longer has finds no key and gives an empty cell.
    auto value = row.find(column[QStringLiteral("id")].toString());
    if (value == row.end())
      cells.emplace_back(QString());
    else if (value->second.isDate())
      cells.emplace_back(services->formatShortDate(value->second.toDate()));
    else
      cells.push_back(value->second);
  }
  return cells;
}

}  // namespace qd
