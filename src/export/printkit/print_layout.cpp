/*
 * Lays out rows of values as cells on a page, measured in points. addValues is the entry: it takes
 * margins and columns from the page's section, builds each row with rowForValues, and returns the
 * rows that did not fit, which the caller passes in again with the next page. The section is
 * consulted along the way about columns, heights and page breaks. setupColumns must run before any
 * row is measured, since cell widths come from the sized columns.
 */
#include "export/printkit/print_layout.h"

#include "export/printkit/print_document.h"
#include "export/printkit/print_section.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace qd {

namespace {

constexpr double kMinimumRowHeight = 10;
constexpr double kMinimumInnerWidth = 10;

// Fonts resolved at 72 dpi: one point is one unit.
class PointDevice : public QPaintDevice {
 public:
  // Enough for measuring text; nothing can be painted on this device.
  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 72;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      case PdmDepth:
        return 32;
      default:
        return 1000;
    }
  }
};

const QPaintDevice& pointDevice() {
  static const PointDevice device;
  return device;
}

QRectF roundedOut(const QRectF& rect) {
  // Both edges are rounded separately, so the result covers the input: 10.4 to 20.2 becomes 10 to
  // 21, a width of 11.
  const double left = std::floor(rect.left());
  const double top = std::floor(rect.top());
  return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

}  // namespace

int textFlags(int alignment) {
  // Codes 1, 2 and 3 are right, centred and justified; every other value means left.
  int horizontal = Qt::AlignLeft;
  if (alignment == 1) horizontal = Qt::AlignRight;
  if (alignment == 2) horizontal = Qt::AlignHCenter;
  if (alignment == 3) horizontal = Qt::AlignJustify;
  return horizontal | Qt::AlignTop | Qt::TextWordWrap;
}

double measuredTextHeight(const QString& text, const QFont& font, int alignment, double width) {
  const QFontMetricsF metrics(font, &pointDevice());
  // Practically unlimited height, so the text is wrapped by width alone; the quarter leaves room
  // for sums on it without overflow.
  const QRectF bounds(0, 0, std::max(width, 0.0), std::numeric_limits<double>::max() / 4);
  const double height = text.isEmpty() ? 0 : metrics.boundingRect(bounds, textFlags(alignment), text).height();
  // An empty text still takes the height of one line.
  return std::max(height, metrics.height());
}

QString fittingText(const QString& text, const QFont& font, double width, double height) {
  // The layout breaks lines only at its own separator; the indices stay those of text.
  QString lines = text;
  lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(lines, font, &pointDevice());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  int end = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setLeadingIncluded(true);  // as drawText spaces its lines
    y += line.height();
    // Only whole lines count. With lines of 12 and a height of 30 the sums are 12, 24 and 36, so
    // two lines are kept; if even the first is too tall, the result is empty.
    if (y > height) break;
    end = line.textStart() + line.textLength();
  }
  layout.endLayout();
  return text.left(end).trimmed();
}

// Works on copies, so the section's own columns keep width 0 as the mark of a flexible column and
// can be sized anew for each page. Of 555 available, the widths 100, 0, 155, 0 leave 300, so the
// flexible ones get 150 each and the columns start at 0, 100, 250 and 405.
PrintColumns setupColumns(const PrintPage& page, const PrintColumns& columns) {
  const double available = page.size().width() - page.margins.left - page.margins.right;
  PrintColumns copies;
  float fixed = 0;
  int flexible = 0;
  for (const PrintColumnPtr& column : columns) {
    copies.push_back(column->copy());
    if (column->width == 0)
      ++flexible;
    else
      fixed += static_cast<float>(column->width);
  }
  const double remaining = available - fixed;
  for (PrintColumnPtr& copy : copies)
    if (copy->width == 0) copy->width = remaining / flexible;
  float total = 0;
  for (PrintColumnPtr& copy : copies) {
    // The sum itself is not rounded, so the rounding does not add up: widths of 33.5 start at 0,
    // 33 and 67.
    copy->x = std::floor(total);
    total += static_cast<float>(copy->width);
  }
  return copies;
}

PrintRow rowForValues(const PrintDocument& document, const PrintPage& page, const PrintValues& values,
                      const PrintColumns& columns, bool isHeader) {
  PrintRow row;
  row.isHeader = isHeader;
  row.values = values;
  // The y of 0 is provisional; addValues puts the row in its place.
  row.frame = QRectF(page.margins.left, 0, page.size().width() - page.margins.left - page.margins.right,
                     kMinimumRowHeight);
  for (const PrintColumnPtr& column : columns) {
    QVariant value = values.value(column->identifier);
    if (!value.isValid() || value.isNull()) continue;
    // Header titles are shown as they are; the transformer is meant for the column's data.
    const bool headerText = isHeader && value.typeId() == QMetaType::QString;
    if (column->valueTransformer() && !headerText) value = column->valueTransformer()(value);
    const PrintMargins margins = column->margins ? *column->margins : PrintMargins{};
    const double innerWidth = column->width - margins.left - margins.right;
    // Checked again, since the transformer may have returned nothing. A column with 10 or less
    // inside its margins gets no cell.
    if (!value.isValid() || value.isNull() || innerWidth <= kMinimumInnerWidth) continue;
    PrintCell cell;
    cell.identifier = column->identifier;
    if (value.typeId() == QMetaType::QImage) {
      cell.image = value.value<QImage>();
      const double aspect = cell.image.height() > 0 ? double(cell.image.width()) / cell.image.height() : 1;
      // The image takes the full inner width and the height follows: 400 × 200 pixels in a width
      // of 200 get a height of 100.
      cell.frame = QRectF(column->x + margins.left, margins.top, innerWidth, innerWidth / aspect);
      cell.imageAlignment = column->imageAlignment;
      cell.imageScaling = column->imageScaling;
    } else {
      cell.text = value.toString();
      cell.font = column->font.value_or(document.font);
      cell.color = column->textColor;
      cell.alignment = column->textAlignment;
      const double height = measuredTextHeight(cell.text, cell.font, cell.alignment, innerWidth);
      cell.frame = QRectF(column->x + margins.left, margins.top, innerWidth, height);
    }
    // The tallest cell sets the row height, with 10 as the least. A text of 23.4 with margins of 2
    // above and below needs 27.4, rounded out to 28.
    const double height = std::max(row.frame.height(), margins.top + cell.frame.height() + margins.bottom);
    row.frame = roundedOut(QRectF(row.frame.topLeft(), QSizeF(row.frame.width(), height)));
    row.cells.push_back(std::move(cell));
  }
  row.columns = columns;
  return row;
}

// Needs a page whose columns are already sized. The section's heightForRowView is not asked, so
// the placed row may differ.
double rowHeightForValues(const PrintDocument& document, const PrintPage& page, const PrintValues& values) {
  return rowForValues(document, page, values, page.columns, false).frame.height();
}

QList<PrintValues> addValues(PrintDocument& document, PrintPage& page, const QList<PrintValues>& rows) {
  PrintDocumentSection& section = *page.section;
  // Margins come first, because setupColumns takes the available width from them.
  page.margins = section.pageMarginsForPageIndex(document, page.index);
  page.columns = setupColumns(page, section.columns());
  double y = page.margins.top;
  QList<PrintValues> list = rows;
  bool withHeader = false;
  if (std::optional<PrintValues> headers = section.headersForPageIndex(document, page.index)) {
    list.insert(0, *headers);
    withHeader = true;
  }
  const int firstDataRow = withHeader ? 1 : 0;
  const double innerHeight = page.innerRect().height();
  const double bottom = page.size().height() - page.margins.bottom;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const PrintValues& values = list[i];
    const bool isHeader = i == 0 && withHeader;
    PrintColumns columns;
    if (isHeader) {
      // The page's columns already have their widths, so sizing them a second time leaves them as
      // they are.
      columns = setupColumns(page, section.headerColumnsForPageIndex(document, page.index).value_or(page.columns));
    } else {
      // Not asked for the first data row: a break there would hand the same rows back on every
      // page, without end.
      if (i > firstDataRow && section.shouldInsertPageBreakBeforeValues(document, values, page)) return list.mid(i);
      const std::optional<PrintColumns> own = section.columnsForValues(document, values, page);
      columns = own ? setupColumns(page, *own) : page.columns;
    }
    PrintRow row = rowForValues(document, page, values, columns, isHeader);
    row.index = static_cast<int>(i);
    // The section has the last word on the height; the tests below use its answer, not the
    // measured one.
    const double height = section.heightForRowView(document, row);
    row.frame = QRectF(row.frame.x(), y, row.frame.width(), height);
    section.willAddRowView(document, row);
    // Such a row would fit on no page, so it is dropped and the section told, rather than carried
    // along for ever.
    if (height > innerHeight) {
      section.didRejectRowView(document, row);
      continue;
    }
    // A row that fits an empty page but not under the header would start every next page
    // again: the first data row of a page is placed even when it runs into the margin.
    if (y + height > bottom && i != firstDataRow) return list.mid(i);
    page.rows.push_back(std::move(row));
    section.didAddRowView(document, page.rows.back());
    y += height;
    // After the last row the remainder is empty, so a break there adds no blank page.
    if (section.shouldInsertPageBreakAfterValues(document, values, page)) return list.mid(i + 1);
  }
  return {};
}

}  // namespace qd
