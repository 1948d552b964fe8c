/*
 * Turns a choice of documents into one PDF to print, asks through a panel, and paints the pages
 * onto the printer. printJobForDocuments picks the file and records whether it is temporary;
 * runPrintJob shows the panel, and its answer calls printPdf and then cleans up. The panel may
 * answer long after runPrintJob has returned, so all that the run needs travels inside the answer
 * callback.
 */
#include "window/list/document_printing.h"

#include "export/vx_export.h"
#include "foundation/logger.h"
#include "library/vx_ledra_library.h"
#include "model/document_display_values.h"
#include "model/export_file_names.h"
#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_page.h"

#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace qd {

namespace {

PrintPanel& printPanel() {
  static PrintPanel panel;
  return panel;
}

void showPrintDialog(QPrinter& printer, QWidget* window, std::function<void(bool)> answer) {
  auto* dialog = new QPrintDialog(&printer, window);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
  dialog->open();
}

}  // namespace

std::optional<DocumentPrintJob> printJobForDocuments(VXLedraLibrary& library, const DocumentList& documents,
                                                     bool formatted, bool duplex) {
  if (documents.empty()) return std::nullopt;
  // A single document requested as formatted does not qualify and goes through the exporter like a
  // larger selection.
  if (!formatted && documents.size() == 1) {
    const std::optional<QUrl> file = documents.front()->qyAssetFileUrl();
    if (!file) return std::nullopt;
    return DocumentPrintJob{file->toLocalFile(), promisedFileNameTorso(*documents.front()), false, false};
  }
  std::shared_ptr<VXExport> exporter = VXExport::of(library);
  if (!exporter) return std::nullopt;
  std::optional<QString> written = exporter->exportPDFForPositions(documents, std::nullopt, formatted, duplex);
  if (!written) return std::nullopt;
  return DocumentPrintJob{*written, QStringLiteral("Ledra"), true, duplex};
}

bool printPdf(const QString& pdfPath, QPrinter& printer) {
  PdfError error;
  std::shared_ptr<PdfDocument> document = PdfDocument::openFile(pdfPath, &error);
  if (!document || document->pageCount() < 1) {
    LumoLogger::log().log(QStringLiteral("#print cannot read %1").arg(pdfPath), kLogWarning);
    return false;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    LumoLogger::log().log(QStringLiteral("#print the printer refused to start"), kLogWarning);
    return false;
  }
  const double dpi = printer.resolution();
  for (int index = 0; index < document->pageCount(); ++index) {
    // Starting the painter already opens the first page, so a new one is requested only from the
    // second on.
    if (index > 0 && !printer.newPage()) break;
    const PdfPage page = document->page(index);
    const QRect area = painter.viewport();
    QSizeF points = page.displayedMediaSize();
    // Turned when the page's orientation differs from the paper's.
    const bool turn = (points.width() > points.height()) != (area.width() > area.height());
    const QSizeF fitted = turn ? points.transposed() : points;
    // PDF sizes are in points, 72 to the inch. A page of 612 x 792 at 600 dpi is 5100 x 6600
    // pixels; on an area of 4800 x 6400 the factors are 0.941 and 0.970, so the smaller one gives
    // 4800 x 6212. The 1.0 keeps small pages at their own size.
    const double scale = std::min({1.0, area.width() / (fitted.width() * dpi / 72.0),
                                   area.height() / (fitted.height() * dpi / 72.0)});
    const QSize pixels(qRound(points.width() * dpi / 72.0 * scale), qRound(points.height() * dpi / 72.0 * scale));
    const QImage image = page.render(pixels.width(), pixels.height());
    if (image.isNull()) continue;
    painter.save();
    // With the origin at the centre of the area, the quarter turn keeps the page centred, and the
    // image is drawn from minus half its unturned size.
    painter.translate(area.center());
    if (turn) painter.rotate(90);
    painter.drawImage(QPoint(-pixels.width() / 2, -pixels.height() / 2), image);
    painter.restore();
  }
  return painter.end();
}

void setPrintPanel(PrintPanel panel) { printPanel() = std::move(panel); }

void runPrintJob(DocumentPrintJob job, QWidget* window, std::function<void(bool printed)> done) {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(job.title);
  if (job.duplex) printer->setDuplex(QPrinter::DuplexLongSide);
  // The shared pointer keeps the printer alive until the panel has answered, since the panel
  // itself gets only a reference.
  const auto answer = [printer, job, done = std::move(done)](bool print) {
    const bool printed = print && printPdf(job.pdfPath, *printer);
    // Runs on refusal and failure too, but leaves a document's own stored file alone because that
    // job is not temporary.
    if (job.temporary) QFile::remove(job.pdfPath);
    if (done) done(printed);
  };
  if (printPanel()) printPanel()(*printer, window, answer);
  else showPrintDialog(*printer, window, answer);
}

}  // namespace qd
