// The batch export: the chosen outputs of a list of documents written together into one
// folder or one ZIP archive. The same run serves the export window, the command line and
// the tests.
//
// Layout of the folder (or archive): "DATEV.zip", "Ledra.xlsx", "Ledra.csv", "Ledra.json",
// "Ledra.pdf" or "Ledra/<export name>" (one PDF per document), "Originals/<export name
// without .pdf>.<extension>". Export names are the unique names of this run, and every
// file is checked to lie inside the output folder, whatever the titles hold.
//
// Something already at the target goes to the trash first; when that fails nothing is
// written and the old item stays as it was. A ZIP archive is made from a temporary folder
// under QDir::tempPath(), removed on every path. Main thread (the stamped PDFs draw with
// Qt's painter); the run is synchronous.

#ifndef QUILLDESK_EXPORT_BATCH_EXPORT_H_
#define QUILLDESK_EXPORT_BATCH_EXPORT_H_

#include "export/document_pdfs.h"
#include "export/xlsx_export.h"
#include "model/settings_schema.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qd {

class VXLedraLibrary;

struct BatchExportOptions {
  bool datev = false;
  bool xls = false;
  bool xlsGrouped = false;  // one sheet per category
  bool csv = false;
  bool json = false;
  bool pdf = false;
  bool pdfFormatted = false;  // stamped copies with corner texts instead of the stored files
  bool pdfDuplex = false;     // joined file only: every document starts on an odd page
  bool pdfSingleFile = false;
  bool originals = false;
  TableExport table;  // columns, library facts and sign of CSV and spreadsheet
  QSizeF paper;       // of stamped PDFs
  std::shared_ptr<SettingsSchema> shared;  // the corner templates; null: no corner texts

  // This device's switches, the PDF mode of the user defaults, the library's columns and
  // the default paper.
  static BatchExportOptions ofLibrary(VXLedraLibrary& library);
};

struct SkippedDocument {
  QString uid;
  QString reason;
};

struct BatchExportResult {
  QStringList files;  // written, relative to the output folder or archive
  std::vector<SkippedDocument> skipped;
  QStringList errors;
  bool ok() const { return errors.isEmpty(); }
};

class BatchExport {
 public:
  // target: the folder to make, or with zip the archive to write.
  static BatchExportResult run(const ExportDocuments& documents, const QString& target, bool zip,
                               const BatchExportOptions& options);
};

// This device's lExportZIP.
bool exportsAsZip(VXLedraLibrary& library);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_BATCH_EXPORT_H_
