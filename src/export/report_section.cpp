/*
 * Decorates the pages of the report while the print kit lays them out. The hooks share no state of
 * their own beyond the section's fields: they tell heading, totals and document rows apart by the
 * markers in the row values, and choose fonts, backgrounds and lines from that. The title needs
 * two hooks to agree, one that reserves a band on the first page and one that draws into it.
 */
#include "export/report_section.h"

#include "uikit/localize.h"

#include <algorithm>

namespace qd {

namespace {

// A row without the "summary" key yields an invalid QVariant, which reads as false, so document
// rows need no marker.
bool isSummary(const PrintValues& values) { return values.value(QStringLiteral("summary")).toBool(); }
bool isHeading(const PrintValues& values) { return values.value(QStringLiteral("type")) == QStringLiteral("header"); }

QFont bold(QFont font) {
  font.setBold(true);
  return font;
}

PrintColumns withBoldFonts(const PrintColumns& columns, const QFont& fallback) {
  PrintColumns bolded;
  for (const PrintColumnPtr& column : columns) {
    // Works on a copy because the column objects are shared pointers; setting the font on the
    // original would turn the body rows bold too.
    PrintColumnPtr copy = column->copy();
    copy->font = bold(column->font.value_or(fallback));
    bolded.push_back(copy);
  }
  return bolded;
}

PrintCell textCell(const QRectF& frame, const QString& text, const QFont& font, int alignment) {
  PrintCell cell;
  cell.frame = frame;
  cell.text = text;
  cell.font = font;
  cell.alignment = alignment;
  return cell;
}

}  // namespace

PrintMargins VXPrintDocumentSectionDefault::pageMarginsForPageIndex(PrintDocument& document, int pageIndex) {
  PrintMargins margins = pageMargins;
  // Must use the same condition as the title in didAddPageView. With a top margin of 20 the table
  // starts at 50, and the title fills 20 to 50.
  if (pageIndex == 0 && !titleString.isEmpty()) margins.top += kTitleBand;
  return margins;
}

void VXPrintDocumentSectionDefault::didAddPageView(PrintDocument& document, PrintPage& page) {
  const QRectF inner = page.innerRect();
  if (page.index == 0 && !titleString.isEmpty()) {
    QFont titleFont = baseFont;
    titleFont.setPointSizeF(kTitleFontSize);
    page.texts.push_back(
        textCell(QRectF(inner.x(), inner.y() - kTitleBand, inner.width(), kTitleBand), titleString, titleFont, 0));
  }
  const QString number = localize(QStringLiteral("Page %@")).replace(QStringLiteral("%@"), QString::number(page.index + 1));
  // The text takes up 30 to 10 above the lower page edge, so a bottom margin under 30 would let
  // rows run into it.
  page.texts.push_back(textCell(QRectF(inner.x(), page.size().height() - 30, inner.width(), 20), number, baseFont, 1));
  for (const PrintRow& row : page.rows) {
    if (isSummary(row.values)) continue;
    page.frames.push_back(PrintFrame{QRectF(row.frame.x(), row.frame.bottom(), row.frame.width(), 0.2),
                                     QColor::fromRgbF(0.5, 0.5, 0.5), 0.2});
  }
}

void VXPrintDocumentSectionDefault::didAddRowView(PrintDocument& document, PrintRow& row) {
  if (isSummary(row.values) || isHeading(row.values)) return;
  // Row 1 gets the darker 0.9, row 2 the lighter 0.98.
  const double white = row.index % 2 == 1 ? 0.9 : 0.98;
  row.backgroundColor = QColor::fromRgbF(white, white, white, 1.0);
}

double VXPrintDocumentSectionDefault::heightForRowView(PrintDocument& document, const PrintRow& row) {
  // A row of 300 is cut to 160, while one of 40 keeps its height.
  return std::min(row.frame.height(), kMaximumRowHeight);
}

std::optional<PrintColumns> VXPrintDocumentSectionDefault::columnsForValues(PrintDocument& document,
                                                                            const PrintValues& values,
                                                                            const PrintPage& page) {
  if (!isSummary(values)) return std::nullopt;
  PrintColumns columns;
  for (const PrintColumnPtr& column : page.columns) {
    // The page's columns already carry their layout; keep it.
    PrintColumnPtr copy = column->copy();
    copy->font = bold(baseFont);
    columns.push_back(copy);
  }
  return columns;
}

std::optional<PrintColumns> VXPrintDocumentSectionDefault::headerColumnsForPageIndex(PrintDocument& document,
                                                                                     int pageIndex) {
  return withBoldFonts(columns(), baseFont);
}

}  // namespace qd
