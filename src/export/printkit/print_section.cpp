/*
 * Gives a section its starting paper size, its columns' missing margins and the page area inside
 * its margins.
 */
#include "export/printkit/print_section.h"

namespace qd {

PrintDocumentSection::PrintDocumentSection() : pageSize(PrintPaper::defaultPaper().size()) {}

void PrintDocumentSection::setColumns(PrintColumns columns) {
  columns_ = std::move(columns);
  // Each column gets a margins object of its own. The columns are shared pointers, so the caller's
  // columns change too.
  for (PrintColumnPtr& column : columns_)
    if (!column->margins) column->margins = columnMargins();
}

std::shared_ptr<PrintMargins> PrintDocumentSection::columnMargins() const {
  return std::make_shared<PrintMargins>(columnMargins_.value_or(PrintMargins::all(2)));
}

QRectF PrintDocumentSection::innerRect() const {
  return QRectF(pageMargins.left, pageMargins.top, pageSize.width() - (pageMargins.left + pageMargins.right),
                pageSize.height() - (pageMargins.top + pageMargins.bottom));
}

}  // namespace qd
