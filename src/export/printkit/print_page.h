// What the page layout makes, as plain data in points: pages of rows of cells, and the
// texts and frame lines a section adds to its pages. paint() draws them on any device.

#ifndef QUILLDESK_EXPORT_PRINTKIT_PRINT_PAGE_H_
#define QUILLDESK_EXPORT_PRINTKIT_PRINT_PAGE_H_

#include "export/printkit/print_model.h"

#include <QImage>
#include <QRectF>

namespace qd {

class PrintDocumentSection;

// A text or an image; frame relative to its row (or to the page for page texts).
struct PrintCell {
  QString identifier;
  QRectF frame;
  QString text;
  QFont font;
  QColor color = Qt::black;
  int alignment = 0;
  QImage image;  // an image cell when not null
  int imageAlignment = 0;
  int imageScaling = 3;
};

// A rectangle stroked with lineWidth, inset by half of it.
struct PrintFrame {
  QRectF frame;
  QColor color = Qt::black;
  double lineWidth = 1.0;
};

struct PrintRow {
  int index = 0;  // position in the list the page was filling; a header row is 0
  bool isHeader = false;
  QRectF frame;   // page coordinates once placed
  std::optional<QColor> backgroundColor;
  PrintValues values;
  std::vector<PrintCell> cells;
  PrintColumns columns;

  const PrintCell* cell(const QString& identifier) const;
  // The row's bounds at the column's x and width; empty when no column has the identifier
  // (the last of several wins).
  QRectF rectForColumnIdentifier(const QString& identifier) const;
};

struct PrintPage {
  int index = 0;       // over the whole document, from 0
  QRectF frame;        // in the preview: position and size
  PrintMargins margins;
  PrintColumns columns;
  std::vector<PrintRow> rows;
  std::vector<PrintCell> texts;
  std::vector<PrintFrame> frames;
  PrintDocumentSection* section = nullptr;

  QSizeF size() const { return frame.size(); }
  QRectF bounds() const { return QRectF(QPointF(0, 0), frame.size()); }
  QRectF innerRect() const;
  QRectF rowsRect() const;
  double remainingHeight() const;
  QRectF rectForColumnIdentifier(const QString& identifier) const;
};

// The last column with the identifier, or null.
const PrintColumn* lastColumnWithIdentifier(const PrintColumns& columns, const QString& identifier);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_PRINTKIT_PRINT_PAGE_H_
