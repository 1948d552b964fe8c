/*
 * Makes columns and papers, looks up what a printer offers, and turns column-wise data into rows.
 * Both ways to a paper go through setSize, which sorts a size into a portrait and a landscape one.
 * The printer lookups share one helper, which gives an error instead of a partial list when a page
 * size can't be used. The pinned default paper is shared state, read and written under one mutex.
 */
#include "export/printkit/print_model.h"

#include "app/global/default_paper.h"

#include <QPrinterInfo>

#include <algorithm>
#include <mutex>

namespace qd {

PrintColumnPtr PrintColumn::make(const QString& identifier, double width, std::shared_ptr<PrintMargins> margins) {
  auto column = std::make_shared<PrintColumn>();
  column->identifier = identifier;
  column->width = width;
  column->margins = std::move(margins);
  return column;
}

// Copying the whole object brings the private value transformer along. x is a result of the
// layout, so the copy starts without it.
PrintColumnPtr PrintColumn::copy() const {
  auto column = std::make_shared<PrintColumn>(*this);
  column->x = 0;
  return column;
}

QString PrintColumn::description() const {
  return QStringLiteral("<PrintColumn %1> x:%2 w:%3").arg(identifier).arg(x, 0, 'f', 6).arg(width, 0, 'f', 6);
}

void PrintPaper::setSize(const QSizeF& size) {
  // 842 x 595 is stored as 595 x 842 portrait and 842 x 595 landscape. A square size takes the
  // other branch, and both are then equal.
  if (size.width() > size.height()) {
    size_ = size.transposed();
    landscapeSize_ = size;
  } else {
    size_ = size;
    landscapeSize_ = size.transposed();
  }
}

QString PrintPaper::description() const {
  return QStringLiteral("<PrintPaper> %1 (%2) {%3, %4}").arg(name, displayName).arg(size_.width()).arg(size_.height());
}

PrintPaper PrintPaper::fromPageSize(const QPageSize& page) {
  PrintPaper paper;
  // Whole points, as the printing system gives its papers.
  paper.setSize(QSizeF(page.sizePoints()));
  paper.name = page.key();
  paper.displayName = page.name();
  return paper;
}

namespace {

// A static inside a function is made on first use, so the mutex is ready even for a call during
// static initialization.
std::mutex& pinMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<QPageSize>& pinnedPage() {
  static std::optional<QPageSize> page;
  return page;
}

PrintPaper::PaperList papersOf(const QPrinterInfo& printer) {
  PrintPaper::PaperMap papers;
  for (const QPageSize& page : printer.supportedPageSizes()) {
    // One invalid page size gives up the whole list. The caller then sees an error, while a
    // missing printer leaves both the papers and the error empty.
    if (!page.isValid()) {
      return {std::nullopt, PrintKitError{QStringLiteral("Exception: Can't get paper list"),
                                          QStringLiteral("An error ocurred while getting a list of papers")}};
    }
    const QSizeF points = page.size(QPageSize::Point);
    if (points.height() <= 0)
      return {std::nullopt, PrintKitError{QStringLiteral("Execption: Can't get paper height"),
                                          QStringLiteral("An error ocurred while getting the paper height")}};
    if (points.width() <= 0)
      return {std::nullopt, PrintKitError{QStringLiteral("Execption: Can't get paper width"),
                                          QStringLiteral("An error ocurred while getting the paper width")}};
    PrintPaper paper;
    paper.setSize(points);
    paper.name = page.key();
    paper.displayName = page.name();
    // When two page sizes have the same key, the later one replaces the earlier.
    papers.insert_or_assign(paper.name, paper);
  }
  return {papers, std::nullopt};
}

}  // namespace

PrintPaper PrintPaper::defaultPaper() {
  // The pin is copied out so that the lock is released before defaultPageSize() is called.
  std::optional<QPageSize> pinned;
  {
    std::lock_guard lock(pinMutex());
    pinned = pinnedPage();
  }
  return fromPageSize(pinned ? *pinned : defaultPageSize());
}

void PrintPaper::pinDefaultPaper(std::optional<QPageSize> page) {
  std::lock_guard lock(pinMutex());
  pinnedPage() = std::move(page);
}

PrintPaper::PaperList PrintPaper::papers() {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (printer.isNull()) return {};
  return papersOf(printer);
}

std::optional<PrintPaper> PrintPaper::paperNamed(const QString& name) {
  const PaperList list = papers();
  // The error is dropped here: no printer, a failed list and an unknown name all give none.
  if (!list.papers) return std::nullopt;
  const auto found = list.papers->find(name);
  return found == list.papers->end() ? std::nullopt : std::optional(found->second);
}

PrintPaper::PaperList PrintPaper::paperSizesAndNamesForPrinter(const QString& printerName) {
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  for (const QPrinterInfo& printer : printers)
    if (printer.printerName().compare(printerName, Qt::CaseInsensitive) == 0) return papersOf(printer);
  return {};
}

QList<PrintValues> rowsFromValuesDictionary(const QVariantMap& columns) {
  // The longest list sets the number of rows, so the second pass can index them freely. With a =
  // [1, 2, 3] and b = [4] the rows are {a:1, b:4}, {a:2} and {a:3}; a short list leaves its key
  // out of the later rows.
  qsizetype count = 0;
  for (const QVariant& value : columns)
    if (value.typeId() == QMetaType::QVariantList) count = std::max(count, value.toList().size());
  QList<PrintValues> rows(count);
  for (auto it = columns.begin(); it != columns.end(); ++it) {
    if (it.value().typeId() != QMetaType::QVariantList) continue;
    const QVariantList list = it.value().toList();
    for (qsizetype i = 0; i < list.size(); ++i) rows[i].insert(it.key(), list[i]);
  }
  return rows;
}

}  // namespace qd
