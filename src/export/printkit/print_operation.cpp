/*
 * Gets a document's PDF, from its cache or by drawing the view's pages, and then saves it to the
 * path or goes on to print. The operation enters the main thread through runOnMainAndWait whenever
 * it touches the document, the view or a painter; the file is written outside those calls. A
 * finished PDF is stored in the document for later operations. Printing draws the view's pages
 * again on the printer, through the same paint().
 */
#include "export/printkit/print_operation.h"

#include "export/printkit/print_document.h"
#include "export/printkit/print_document_view.h"
#include "export/printkit/print_painter.h"
#include "platform/kit/serial_queue.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <memory>

namespace qd {

namespace {

// Shared by all documents. While it is empty, askToPrint falls back to the system's dialog.
PrintDialogRunner& dialogRunner() {
  static PrintDialogRunner runner;
  return runner;
}

// The system's print dialog with copies, page range, paper and orientation, modal to the
// application. It has no preview pane: the report window shows the preview.
bool runPrintDialog(QPrinter& printer) {
  QPrintDialog dialog(&printer);
  dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies |
                    QAbstractPrintDialog::PrintShowPageSize);
  dialog.setWindowModality(Qt::ApplicationModal);
  return dialog.exec() == QDialog::Accepted;
}

// Qt's default fuzzy match would turn a size a point or two off A4 into A4; the exact match keeps
// the size as laid out.
QPageSize exactPageSize(const QSizeF& points) {
  return QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

// The PDF being assembled, made, used and ended on the main thread.
struct PdfAssembly {
  // The order of the members matters: they are destroyed in reverse, so the painter goes before
  // its writer and the writer before its buffer. A cancelled run depends on this, as it never
  // reaches finish().
  QBuffer buffer;
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;

  void addPage(const PrintPage& page) {
    if (!writer) {
      buffer.open(QIODevice::WriteOnly);
      writer = std::make_unique<QPdfWriter>(&buffer);
      // At 72 dpi one device unit is one point, so usePointUnits scales by 1 here.
      writer->setResolution(72);
      writer->setPageMargins(QMarginsF(0, 0, 0, 0));
      // The size has to be set before begin(), which opens the first page. Later pages likewise
      // set theirs before newPage(), because a new size counts from the next page started.
      writer->setPageSize(exactPageSize(page.size()));
      writer->setCreator(QStringLiteral("Quilldesk"));
      painter.begin(writer.get());
    } else {
      writer->setPageSize(exactPageSize(page.size()));
      writer->newPage();
    }
    painter.save();
    usePointUnits(painter);
    paint(painter, page);
    painter.restore();
  }

  QByteArray finish() {
    if (!writer) {
      // No page at all still makes a readable, empty document.
      buffer.open(QIODevice::WriteOnly);
      writer = std::make_unique<QPdfWriter>(&buffer);
      painter.begin(writer.get());
    }
    // Ending the painter writes the rest of the PDF, so the buffer is complete only after this.
    painter.end();
    return buffer.data();
  }
};

}  // namespace

void PrintDocument::setPrintDialogRunner(PrintDialogRunner runner) { dialogRunner() = std::move(runner); }

bool PrintDocument::askToPrint(QPrinter& printer) {
  return dialogRunner() ? dialogRunner()(printer) : runPrintDialog(printer);
}

PrintKitOperation::PrintKitOperation(PrintDocument* document, PrintDocumentView* view, std::optional<QString> path)
    : document_(document), view_(view), path_(std::move(path)) {}

void PrintKitOperation::main() {
  std::optional<QByteArray> pdf;
  runOnMainAndWait([&] {
    if (document_->pdf_) pdf = document_->pdf_;
  });
  if (!pdf) pdf = assemblePdf();
  if (path_) {
    // After a cancelled assembly there is neither a file nor a failure to report, but the progress
    // window is still dismissed.
    std::optional<QString> failure;
    if (pdf) failure = save(*pdf);
    runOnMainAndWait([&] {
      dismissProgressWindow();
      if (failure) Q_EMIT document_->operationFailed(*failure);
    });
  } else {
    runOnMainAndWait([&] {
      // The window goes first, because print() opens a modal dialog and returns only when the job
      // is drawn or given up.
      dismissProgressWindow();
      if (pdf) print(*pdf);
    });
  }
}

std::optional<QByteArray> PrintKitOperation::assemblePdf() {
  auto assembly = std::make_shared<PdfAssembly>();
  std::optional<QByteArray> result;
  // Each turn is a separate call to the main thread, which can handle other events in between. The
  // page list is fetched anew each time: with 3 pages, turns 0 to 2 draw and turn 3 finishes.
  for (size_t i = 0;; ++i) {
    bool done = false;
    bool gone = false;
    runOnMainAndWait([&] {
      // view_ becomes null when the view is destroyed, which ends the run just as cancelling does.
      if (!view_ || isCancelled()) {
        gone = true;
        return;
      }
      const std::vector<PrintPage*> pages = view_->pages();
      if (i >= pages.size()) {
        done = true;
        return;
      }
      if (QProgressDialog* busy = document_->busyWindow()) {
        busy->setMaximum(static_cast<int>(pages.size()));
        // The value counts the pages already done, so while the first of 3 is drawn it is 0 and
        // the label says 1 of 3.
        busy->setValue(static_cast<int>(i));
        busy->setLabelText(PrintDocument::tr("%1 of %2").arg(i + 1).arg(pages.size()));
      }
      Q_EMIT document_->assemblingPage(static_cast<int>(i), static_cast<int>(pages.size()));
      assembly->addPage(*pages[i]);
    });
    if (gone) break;
    if (done) {
      runOnMainAndWait([&] {
        result = assembly->finish();
        document_->pdf_ = result;
      });
      break;
    }
  }
  // The writer and its painter belong to the main thread.
  runOnMainAndWait([&] { assembly.reset(); });
  return result;
}

void PrintKitOperation::print(const QByteArray& pdf) {
  if (!view_ || document_->sections().empty()) return;
  const std::vector<PrintPage*> pages = view_->pages();
  // A new printer takes the system's settings; what the user changes stays with this job.
  QPrinter printer(QPrinter::HighResolution);
  QSizeF paper = document_->sections().front()->pageSize;
  const bool landscape = !pages.empty() && pages.front()->size().width() > pages.front()->size().height();
  // The paper is given upright and turned by the orientation alone: 842 x 595 becomes 595 x 842
  // plus Landscape. The first page decides the orientation for the whole job.
  if (paper.width() > paper.height()) paper.transpose();
  // Page coordinates start at the paper's edge and already include the margins, so the printer
  // must not add its own.
  printer.setFullPage(true);
  printer.setPageSize(exactPageSize(paper));
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setFromTo(1, static_cast<int>(pages.size()));
  if (!PrintDocument::askToPrint(printer)) return;
  // A page number of 0 means that no range is set. With 5 pages, a range of 2 to 9 prints 2 to 5.
  const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
  const int to = printer.toPage() > 0 ? std::min<int>(printer.toPage(), static_cast<int>(pages.size()))
                                      : static_cast<int>(pages.size());
  QPainter painter;
  if (!painter.begin(&printer)) {
    Q_EMIT document_->operationFailed(PrintDocument::tr("The printer could not be started"));
    return;
  }
  for (int number = from; number <= to; ++number) {
    // begin() has already opened the first sheet.
    if (number > from) printer.newPage();
    painter.save();
    usePointUnits(painter);
    paint(painter, *pages[number - 1]);
    painter.restore();
  }
  painter.end();
}

// If opening, writing or committing fails, the QSaveFile is destroyed uncommitted and a file
// already at the path keeps its content.
std::optional<QString> PrintKitOperation::save(const QByteArray& pdf) const {
  QSaveFile file(*path_);
  if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
    return PrintDocument::tr("The PDF could not be written to %1: %2").arg(*path_, file.errorString());
  return std::nullopt;
}

void PrintKitOperation::dismissProgressWindow() {
  // With a delegate, closing the window is left to it; otherwise the window is hidden, not
  // deleted.
  if (QProgressDialog* busy = document_->busyWindow()) {
    if (document_->delegate)
      document_->delegate->dismissProgressWindow(*document_, *busy);
    else
      busy->hide();
  }
}

}  // namespace qd
