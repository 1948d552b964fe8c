/*
 * Writes the selected documents of an export command to one file and reports the outcome as an
 * exit code. installExportFormats hands exportFile to the scripting commands, which give it the
 * parsed command, the library and the documents. exportFile passes batch formats on, then picks
 * the writer by format name. The helpers for columns and paper return nothing once they have
 * explained a problem on err, so callers only turn that into exit code 1.
 */
#include "app/export_formats.h"

#include "app/batch_export_command.h"

#include "export/datev/datev_export.h"
#include "export/document_pdfs.h"
#include "export/pdf_export.h"
#include "export/xlsx_export.h"
#include "foundation/json.h"
#include "import/commands/scripting_commands.h"
#include "library/vx_ledra_library.h"
#include "model/local_schema.h"

#include <QFile>
#include <QFileInfo>

namespace qd {

std::optional<ValueArray> runColumns(const ExportCommand& command, VXLedraLibrary& library, const ExportLibrary& facts,
                                     QTextStream& err) {
  // Without local settings no stored configuration is passed on, and the columns come from
  // --columns or the catalogue.
  std::shared_ptr<LocalSchema> local = library.settingsLocal();
  return commandColumns(command.columns, local ? local->qyExportColumns() : std::nullopt, facts, err);
}

std::optional<QSizeF> runPaper(const ExportCommand& command, QTextStream& err) {
  if (command.paper.isEmpty()) return defaultExportPaper();
  // Only a name that was given can fail; an empty one has already taken the default above.
  const std::optional<QSizeF> named = paperSizeNamed(command.paper);
  if (!named) err << "Unknown paper " << command.paper << " (A4, Letter, Legal, A5, ...)\n";
  return named;
}

namespace {

int reportPdf(const PdfExportResult& result, const QString& path, QTextStream& out, QTextStream& err) {
  // Skipped files are named before the error check, so they are listed even when the write failed.
  for (const QString& skipped : result.skipped) err << "Skipped " << skipped << '\n';
  if (result.error) {
    err << *result.error << '\n';
    return 1;
  }
  out << result.pages << (result.pages == 1 ? " page" : " pages") << " written to " << path << '\n';
  // A stored PDF that could not be read is missing from the file: the export is not whole.
  return exitCodeOf(result.pages, result.skipped.size());
}

int exportFile(const ExportCommand& command, VXLedraLibrary& library, const ExportDocuments& documents,
               QTextStream& out, QTextStream& err) {
  // Batch formats leave before the path is made absolute; their runner reads the command itself.
  if (isBatchExportFormat(command.fileFormat)) return runBatchExportFormat(command, library, documents, out, err);
  const QString path = QFileInfo(command.out).absoluteFilePath();
  const ExportLibrary facts = ExportLibrary::of(library);
  if (command.fileFormat == QLatin1String("xlsx")) {
    const std::optional<ValueArray> columns = runColumns(command, library, facts, err);
    if (!columns) return 1;
    const XlsGrouping grouping = command.grouped ? XlsGrouping::kCategory : XlsGrouping::kNone;
    // The returned text is the failure; no value means the workbook was written.
    if (std::optional<QString> failure = exportXLSForPositions(documents, path, grouping, {facts, *columns, command.sign})) {
      err << "The workbook could not be written: " << *failure << '\n';
      return 1;
    }
    out << documents.size() << (documents.size() == 1 ? " document" : " documents") << " written to " << path << '\n';
    return 0;
  }
  if (command.fileFormat == QLatin1String("pdf")) {
    // The name is checked even when the PDF is only joined, so an unknown --paper fails there too,
    // although the unstamped write does not use the size.
    const std::optional<QSizeF> paper = runPaper(command, err);
    if (!paper) return 1;
    if (!command.stamped) return reportPdf(writeJoinedPDF(path, storedPdfPaths(documents), command.duplex), path, out, err);
    // Held in a local so that the raw pointer given to stampSources stays valid until the PDF is
    // written.
    std::shared_ptr<SettingsSchema> shared = library.settingsSynced();
    return reportPdf(writeStampedPdf(path, stampSources(documents, shared.get()), stampOptions(*paper, command.duplex, true)),
                     path, out, err);
  }
  // There is no test for the name here: every format that is neither batch, xlsx nor pdf ends up
  // as a DATEV export.
  const DatevExportResult result = exportDATEVForPositions(documents, path, facts.currency);
  if (!result.skippedUids.isEmpty())
    err << "Skipped " << result.skippedUids.size() << " without amount, date or stored PDF: "
        << result.skippedUids.join(QStringLiteral(", ")) << '\n';
  if (result.error) {
    err << *result.error << '\n';
    return 1;
  }
  out << result.exported << (result.exported == 1 ? " document" : " documents") << " written to " << path << '\n';
  return 0;
}

}  // namespace

std::optional<ValueArray> commandColumns(const QString& file, const std::optional<Value>& stored,
                                         const ExportLibrary& facts, QTextStream& err) {
  // A file given for the run replaces the stored configuration entirely; the two are not combined.
  std::optional<Value> saved = stored;
  if (!file.isEmpty()) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
      err << "The column configuration " << file << " could not be read\n";
      return std::nullopt;
    }
    JSONParseError error;
    saved = parseJSON(QString::fromUtf8(input.readAll()), &error);
    // Valid JSON of another shape is refused as well: {"a": 1} fails, while an empty array passes.
    if (!saved || !saved->isArray()) {
      err << "The column configuration " << file << " is no JSON array of columns\n";
      return std::nullopt;
    }
  }
  return mergedExportColumns(exportColumnCatalogue(facts), saved);
}

void installExportFormats() { setDocumentFileExporter(exportFile); }

QSizeF defaultExportPaper(const QLocale& locale) {
  // Only the US system selects Letter. The UK imperial system is a separate value in Qt, so en_US
  // gives Letter and en_GB gives A4.
  return locale.measurementSystem() == QLocale::ImperialUSSystem ? letterPaperSize() : a4PaperSize();
}

}  // namespace qd
