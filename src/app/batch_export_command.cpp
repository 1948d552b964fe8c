/*
 * Runs an export whose result is a CSV table, a folder or a ZIP archive. runBatchExportFormat
 * sends csv to runCsv, which needs only columns and a path; for the other two it builds the
 * options with runOptions, hands them to BatchExport::run and prints what came back. Results go to
 * out and failures to err, so a script can read the file names alone.
 */
#include "app/batch_export_command.h"

#include "app/export_formats.h"
#include "export/batch_export.h"
#include "export/csv_export.h"

#include <QFileInfo>

namespace qd {

namespace {

// The options of the run: this device's, with --outputs in place of its output switches,
// and the writers' options added.
std::optional<BatchExportOptions> runOptions(const ExportCommand& command, VXLedraLibrary& library, QTextStream& err) {
  // The device's settings are the base, and the command's values are laid over them.
  BatchExportOptions options = BatchExportOptions::ofLibrary(library);
  const std::optional<ValueArray> columns = runColumns(command, library, options.table.library, err);
  const std::optional<QSizeF> paper = runPaper(command, err);
  if (!columns || !paper) return std::nullopt;
  options.table.columns = *columns;
  options.paper = *paper;
  // Naming any output replaces the whole set of six: csv and pdf leave json, xls, originals and
  // datev off even if the device has them on. Without the option the device's switches stand.
  if (!command.outputs.isEmpty()) {
    options.csv = command.outputs.contains(QLatin1String("csv"));
    options.json = command.outputs.contains(QLatin1String("json"));
    options.xls = command.outputs.contains(QLatin1String("xlsx"));
    options.pdf = command.outputs.contains(QLatin1String("pdf"));
    options.originals = command.outputs.contains(QLatin1String("originals"));
    options.datev = command.outputs.contains(QLatin1String("datev"));
  }
  if (!command.pdfMode.isEmpty()) options.pdfSingleFile = command.pdfMode == QLatin1String("single");
  // The OR lets a flag switch something on but not off, so a missing flag keeps the device's
  // choice.
  options.xlsGrouped |= command.grouped;
  options.table.sign |= command.sign;
  options.pdfFormatted |= command.stamped;
  options.pdfDuplex |= command.duplex;
  return options;
}

int runCsv(const ExportCommand& command, VXLedraLibrary& library, const ExportDocuments& documents, QTextStream& out,
           QTextStream& err) {
  const ExportLibrary facts = ExportLibrary::of(library);
  const std::optional<ValueArray> columns = runColumns(command, library, facts, err);
  if (!columns) return 1;
  const QString path = QFileInfo(command.out).absoluteFilePath();
  if (std::optional<QString> failure = exportCSVForPositions(documents, path, {facts, *columns, command.sign})) {
    err << "The CSV file could not be written: " << *failure << '\n';
    return 1;
  }
  out << documents.size() << (documents.size() == 1 ? " document" : " documents") << " written to " << path << '\n';
  return 0;
}

}  // namespace

bool isBatchExportFormat(const QString& format) {
  return format == QLatin1String("csv") || format == QLatin1String("folder") || format == QLatin1String("zip");
}

int runBatchExportFormat(const ExportCommand& command, VXLedraLibrary& library, const ExportDocuments& documents,
                         QTextStream& out, QTextStream& err) {
  // Taken first because a lone table needs no batch options. After it, any format other than zip
  // runs as a folder.
  if (command.fileFormat == QLatin1String("csv")) return runCsv(command, library, documents, out, err);
  const std::optional<BatchExportOptions> options = runOptions(command, library, err);
  if (!options) return 1;
  const QString path = QFileInfo(command.out).absoluteFilePath();
  const BatchExportResult result = BatchExport::run(documents, path, command.fileFormat == QLatin1String("zip"), *options);
  // Skipped documents are reported but not counted in the exit code, which is worked out from
  // files and errors.
  for (const SkippedDocument& skipped : result.skipped) err << "Skipped " << skipped.uid << ": " << skipped.reason << '\n';
  for (const QString& error : result.errors) err << error << '\n';
  for (const QString& file : result.files) out << file << '\n';
  // A run that wrote nothing and failed has no result to tell, only its errors.
  if (result.ok() || !result.files.isEmpty())
    out << result.files.size() << (result.files.size() == 1 ? " file" : " files") << " written to " << path << '\n';
  return exitCodeOf(result.files.size(), result.errors.size());
}

}  // namespace qd
