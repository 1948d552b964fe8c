// Printing the documents of the list: one unformatted document prints its own stored file;
// anything else prints one PDF the exporter writes into a private temporary file ("Ledra"),
// which is deleted once the print run is over, printed, cancelled or failed. Pages are
// rendered by poppler at the printer's resolution, shrunk to fit the printable area (never
// enlarged) and turned when their orientation differs from the paper's. Main thread only.

#ifndef QUILLDESK_WINDOW_LIST_DOCUMENT_PRINTING_H_
#define QUILLDESK_WINDOW_LIST_DOCUMENT_PRINTING_H_

#include "window/list/document_list_model.h"

#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace qd {

class VXLedraLibrary;

struct DocumentPrintJob {
  QString pdfPath;
  QString title;
  bool temporary = false;  // deleted after the run
  bool duplex = false;  // blank pages already stand after odd page counts
};

// Nothing when there is nothing to print (no document, no stored file, no page written).
std::optional<DocumentPrintJob> printJobForDocuments(VXLedraLibrary& library, const DocumentList& documents,
                                                     bool formatted, bool duplex);
// Prints every page of the PDF; false (nothing printed) when it cannot be read or rendered.
bool printPdf(const QString& pdfPath, QPrinter& printer);

// The print panel: shows the dialog for the printer and answers whether to print. The
// default is a window-modal QPrintDialog sheet; tests put in their own.
using PrintPanel = std::function<void(QPrinter& printer, QWidget* window, std::function<void(bool print)> answer)>;
void setPrintPanel(PrintPanel panel);
// Shows the panel and prints on its answer; `done` gets whether pages were printed. The job's
// temporary file is gone when `done` runs.
void runPrintJob(DocumentPrintJob job, QWidget* window, std::function<void(bool printed)> done = nullptr);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_DOCUMENT_PRINTING_H_
