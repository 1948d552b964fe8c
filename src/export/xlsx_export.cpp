/*
 * Writes documents as table rows into a workbook, on one sheet or on one sheet per category or
 * contact. exportXLSForPositions sorts the documents into groups and opens the sheets;
 * writePositions fills the current sheet with a header, one row per document and a sum row. Values
 * pass through cellOf, which keeps numbers numeric so that the sum formulas can work on them.
 */
#include "export/xlsx_export.h"

#include "model/schema_classes.h"
#include "uikit/localize.h"

#include <QCollator>

#include <algorithm>
#include <map>

namespace qd {

namespace {

using Documents = std::vector<std::shared_ptr<DocumentSchema>>;

// Counts in base 26 without a zero digit, hence the n - 1 in each step. Column 0 gives A; column
// 27 starts with n = 28, yields B, goes on with n = 1 and yields A, so AB.
QString columnLetters(int column) {
  QString letters;
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar('A' + (n - 1) % 26));
  return letters;
}

// "$C$2:$C$11": from the first data row to the last, 0-based rows given.
QString absoluteColumnRange(int column, int firstRow, int lastRow) {
  const QString letters = columnLetters(column);
  return QStringLiteral("$%1$%2:$%1$%3").arg(letters).arg(firstRow + 1).arg(lastRow + 1);
}

// An empty value becomes an empty cell, not an empty text; what is neither a number nor empty is
// written as text.
XlsCell cellOf(const Value& value) {
  if (value.isDecimal()) return value.asDecimal()->toDouble();
  if (value.isNumber()) return value.toDouble();
  if (value.isNone()) return std::monostate{};
  return value.toString();
}

// Null when the document has no such record; the caller then puts it on the unassigned sheet.
BaseSchemaPtr groupRecord(const DocumentSchema& document, XlsGrouping grouping) {
  if (grouping == XlsGrouping::kCategory) return document.qyCategory();
  return document.qyContact();
}

}  // namespace

// Writes to the workbook's current sheet, so a grouped export has to call addSheet first. The row
// numbers in the sum formulas expect the header on row 0 of that sheet.
void writePositions(const Documents& documents, Workbook& workbook, const TableExport& table) {
  Workbook::Format* bold = workbook.makeFormat(true);
  Workbook::Format* sumFormat = workbook.makeFormat(true, QStringLiteral("#,##0.00"));
  std::vector<XlsCell> header;
  for (const QString& title : localizedHeaders(table.columns)) header.emplace_back(title);
  workbook.writeRow(header, bold);

  std::vector<Decimal> sums;
  for (const auto& document : documents) {
    const ValueArray cells = exportRowCells(valuesForDocumentSchema(*document, table.library, table.sign), table.columns);
    // Grows to the longest row so far, so the additions below stay in range.
    sums.resize(std::max(sums.size(), cells.size()));
    std::vector<XlsCell> row;
    row.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      row.push_back(cellOf(cells[i]));
      // Only decimal cells count towards the total; it is added up as Decimal and turned into a
      // double once, at the end.
      if (std::optional<Decimal> amount = cells[i].isDecimal() ? cells[i].asDecimal() : std::nullopt) sums[i] += *amount;
    }
    workbook.writeRow(row);
  }

  // The row after the last document. With three documents the data is on rows 1 to 3 and sumRow is
  // 4, so column 2 sums $C$2:$C$4.
  const int sumRow = workbook.row();
  int column = 0;
  for (const Value& entry : table.columns) {
    // A hidden entry does not advance column, which must stay in step with the cells of
    // exportRowCells.
    if (isHiddenExportColumn(entry)) continue;
    if (entry[QStringLiteral("sum")].toBool()) {
      const Decimal total = static_cast<size_t>(column) < sums.size() ? sums[static_cast<size_t>(column)] : Decimal();
      workbook.writeFormula(column, QStringLiteral("=SUM(%1)").arg(absoluteColumnRange(column, 1, sumRow - 1)),
                            total.toDouble(), sumFormat);
    }
    const double col = entry[QStringLiteral("col")].asDouble().value_or(0);
    // col is a factor on a width of 12: missing or 0 gives 12, 1.5 gives 18.
    workbook.setColumnWidth(column, 12 * (col == 0 ? 1 : col));
    ++column;
  }
}

// Returns nothing on success, else the workbook's error text.
std::optional<QString> exportXLSForPositions(const Documents& documents, const QString& path, XlsGrouping grouping,
                                  const TableExport& table) {
  Workbook workbook(path);
  if (grouping == XlsGrouping::kNone) {
    writePositions(documents, workbook, table);
  } else {
    // Each document's group is looked up once; sheets then take their members in order.
    Documents unassigned;
    std::vector<BaseSchemaPtr> groups;
    std::map<QString, Documents> members;
    for (const auto& document : documents) {
      BaseSchemaPtr group = groupRecord(*document, grouping);
      if (!group) {
        unassigned.push_back(document);
        continue;
      }
      Documents& sheet = members[group->uid()];
      // An empty list marks the first document of a group, so each group is noted once. The key is
      // the uid, so groups with equal titles keep separate lists.
      if (sheet.empty()) groups.push_back(group);
      sheet.push_back(document);
    }
    // Documents without a group come first, ahead of the sorted groups.
    if (!unassigned.empty()) {
      workbook.addSheet(localize(QStringLiteral("Unassigned")));
      writePositions(unassigned, workbook, table);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Ignores case; groups with equal titles stay in the order in which their first documents
    // came.
    std::stable_sort(groups.begin(), groups.end(), [&](const BaseSchemaPtr& a, const BaseSchemaPtr& b) {
      return collator.compare(a->title(), b->title()) < 0;
    });
    for (const BaseSchemaPtr& group : groups) {
      workbook.addSheet(group->title());
      writePositions(members[group->uid()], workbook, table);
    }
    // Without documents there is no group, but a workbook still needs its sheet.
    if (workbook.sheetNames().isEmpty()) writePositions({}, workbook, table);
  }
  // Closing comes after the last sheet and is where a failure is picked up.
  if (!workbook.close()) return workbook.errorString();
  return std::nullopt;
}

}  // namespace qd
