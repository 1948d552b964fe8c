// The export table as CSV, and the documents as one JSON file.
//
// CSV: UTF-8 without byte-order mark, the header of the visible column titles first, one
// line per document; every field in double quotes (inner quotes doubled, line breaks kept
// inside), fields joined by ";" and each line ended by a single "\n". Dates in the short
// date style and decimals as "#,##0.00", both in the user's locale. Main thread.

#ifndef QUILLDESK_EXPORT_CSV_EXPORT_H_
#define QUILLDESK_EXPORT_CSV_EXPORT_H_

#include "export/document_pdfs.h"
#include "export/xlsx_export.h"
#include "platform/kit/value.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qd {

// One line of fields. A date is its short date text, a Decimal "#,##0.00", missing or null
// the empty text, bytes their UTF-8 text (the empty text when they are no UTF-8), a URL its
// encoded text, a Bool "1" or "0", other numbers their shortest text, arrays and objects
// their JSON.
QByteArray makeCSVLineOfArray(const ValueArray& values);

// Writes the whole file (replacing one there only on success). Nothing on success, else the
// reason; a failed export leaves no file.
std::optional<QString> exportCSVForPositions(const ExportDocuments& documents, const QString& path, const TableExport& table);
// The bytes exportCSVForPositions writes.
QByteArray csvBytes(const ExportDocuments& documents, const TableExport& table);

// The array of the documents' JSON objects in their order, written atomically.
std::optional<QString> exportJSONForPositions(const ExportDocuments& documents, const QString& path);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_CSV_EXPORT_H_
