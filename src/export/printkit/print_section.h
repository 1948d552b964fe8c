// A section: a run of rows sharing columns, paper and margins, and the receiver of the
// section hooks, which a user of the kit overrides to decorate its pages. The defaults
// leave the pages plain. Hooks run on the main thread while pages fill.

#ifndef QUILLDESK_EXPORT_PRINTKIT_PRINT_SECTION_H_
#define QUILLDESK_EXPORT_PRINTKIT_PRINT_SECTION_H_

#include "export/printkit/print_page.h"

namespace qd {

class PrintDocument;

class PrintDocumentSection {
 public:
  PrintDocumentSection();
  virtual ~PrintDocumentSection() = default;

  PrintDocument* document = nullptr;  // set when the document takes the section
  QList<PrintValues> values;
  PrintMargins pageMargins = PrintMargins::all(20);
  QSizeF pageSize;
  std::vector<PrintPage*> pages;  // owned by the document's view

  // Columns without margins get the section's column margins; margins set later do not
  // reach them.
  void setColumns(PrintColumns columns);
  const PrintColumns& columns() const { return columns_; }
  void setColumnMargins(std::optional<PrintMargins> margins) { columnMargins_ = margins; }
  // A new object each call: the stored margins, else 2 on all sides.
  std::shared_ptr<PrintMargins> columnMargins() const;
  void setValuesDictionary(const QVariantMap& columns) { values = rowsFromValuesDictionary(columns); }
  QRectF innerRect() const;

  // The hooks, in the order the kit calls them while filling a page.
  virtual PrintMargins pageMarginsForPageIndex(PrintDocument& document, int pageIndex) { return pageMargins; }
  virtual void didAddPageView(PrintDocument& document, PrintPage& page) {}
  virtual void willAddRowView(PrintDocument& document, PrintRow& row) {}
  virtual void didAddRowView(PrintDocument& document, PrintRow& row) {}
  virtual void didRejectRowView(PrintDocument& document, PrintRow& row) {}
  virtual double heightForRowView(PrintDocument& document, const PrintRow& row) { return row.frame.height(); }
  // None: the page's columns.
  virtual std::optional<PrintColumns> columnsForValues(PrintDocument& document, const PrintValues& values,
                                                       const PrintPage& page) {
    return std::nullopt;
  }
  virtual bool shouldInsertPageBreakBeforeValues(PrintDocument& document, const PrintValues& values,
                                                 const PrintPage& page) {
    return false;
  }
  virtual bool shouldInsertPageBreakAfterValues(PrintDocument& document, const PrintValues& values,
                                                const PrintPage& page) {
    return false;
  }
  virtual std::optional<PrintColumns> headerColumnsForPageIndex(PrintDocument& document, int pageIndex) {
    return std::nullopt;
  }
  // None: no header row.
  virtual std::optional<PrintValues> headersForPageIndex(PrintDocument& document, int pageIndex) {
    return std::nullopt;
  }
  virtual void didFinishRenderingPages(PrintDocument& document, const std::vector<PrintPage*>& pages) {}

 private:
  PrintColumns columns_;
  std::optional<PrintMargins> columnMargins_;
};

using PrintSectionPtr = std::shared_ptr<PrintDocumentSection>;

}  // namespace qd

#endif  // QUILLDESK_EXPORT_PRINTKIT_PRINT_SECTION_H_
