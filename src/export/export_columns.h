// The rows and columns every tabular export is made of: the typed row values of one
// document (a flat object keyed by column id), the catalogue of columns, and the merge of a
// saved column configuration with the catalogue.
//
// A configuration is an array of column entries, each an object with "id", "title",
// "hidden" and the layout keys "fixed", "col", "align", "sum", "wrapped". Row values and the
// catalogue are made for the library passed in (its currency and tax rates), never for the
// process-wide current one. Read documents on their context's queue.

#ifndef QUILLDESK_EXPORT_EXPORT_COLUMNS_H_
#define QUILLDESK_EXPORT_EXPORT_COLUMNS_H_

#include "model/document_schema.h"
#include "platform/kit/value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qd {

class VXLedraLibrary;

// What rows and the catalogue read of a library.
struct ExportLibrary {
  QString currency;
  std::vector<double> taxRates;  // qyTaxRatesList: ascending

  static ExportLibrary of(VXLedraLibrary& library);
};

// "tax" and the rate key: "tax19", "tax5.5" in any locale.
QString exportTaxRateKey(double rate);

// Every key of the catalogue is present; what the document lacks is the empty text.
// Amounts and the exchange rate are Decimals, "paid" and "exchangeRateDate" dates, the
// rest texts. With sign, the amounts of a debit are negated.
ValueObject valuesForDocumentSchema(const DocumentSchema& document, const ExportLibrary& library, bool sign);

// The 18 fixed columns, then one per tax rate of the library.
ValueArray exportColumnCatalogue(const ExportLibrary& library);
// The saved configuration (an array of entries; anything else counts as none) merged with
// the catalogue: saved entries keep their order, title and visibility but take the
// catalogue's layout keys; catalogue entries the saved one lacks are appended; saved
// entries the catalogue no longer has stay where they are.
ValueArray mergedExportColumns(const ValueArray& catalogue, const std::optional<Value>& saved);

bool isHiddenExportColumn(const Value& entry);
// The titles of the visible columns, in order.
QStringList localizedHeaders(const ValueArray& columns);
// The values of the visible columns, in order, dates as short date texts; a column whose id
// the row lacks gives the empty text, so headers and rows stay aligned.
ValueArray exportRowCells(const ValueObject& row, const ValueArray& columns);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_EXPORT_COLUMNS_H_
