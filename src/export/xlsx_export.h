// The export table as an XLSX workbook: one sheet, or one sheet per category or contact,
// each with a bold header, one row per document and a bold sum row under every summed
// visible column.

#ifndef QUILLDESK_EXPORT_XLSX_EXPORT_H_
#define QUILLDESK_EXPORT_XLSX_EXPORT_H_

#include "export/export_columns.h"
#include "model/document_schema.h"
#include "platform/xls/workbook.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

enum class XlsGrouping { kNone, kCategory, kContact };

struct TableExport {
  ExportLibrary library;
  ValueArray columns;  // the merged configuration
  bool sign = false;
};

// Writes the workbook to path (replacing a file there only on success). Nothing on
// success, else the reason; a failed export leaves no file.
std::optional<QString> exportXLSForPositions(const std::vector<std::shared_ptr<DocumentSchema>>& documents, const QString& path,
                                  XlsGrouping grouping, const TableExport& table);

// One table on the workbook's current sheet: header, rows, sums, column widths.
void writePositions(const std::vector<std::shared_ptr<DocumentSchema>>& documents, Workbook& workbook,
                    const TableExport& table);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_XLSX_EXPORT_H_
