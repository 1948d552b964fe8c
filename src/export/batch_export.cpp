/*
 * Writes the chosen outputs of a list of documents into one folder and, for an archive, packs that
 * folder afterwards. The entry point clears the target, makes the folder and hands it to a Run,
 * which calls the single writers one after another. They all record into one shared result: a
 * written file, a skipped document or an error, so a failed output does not stop the next one. The
 * unique names are computed before the writers start, because the per-document PDFs and the
 * originals both look them up by document position.
 */
#include "export/batch_export.h"

#include "app/global/default_paper.h"
#include "export/csv_export.h"
#include "export/datev/datev_export.h"
#include "export/export_switches.h"
#include "export/pdf_export.h"
#include "export/zip_archive.h"
#include "foundation/logger.h"
#include "foundation/uid.h"
#include "library/vx_ledra_library.h"
#include "model/export_file_names.h"
#include "model/local_schema.h"
#include "platform/kit/file_names.h"
#include "platform/kit/files.h"
#include "platform/kit/trash.h"
#include "platform/kit/user_defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace qd {

namespace {

const QString kPdfExtension = QStringLiteral(".pdf");

// The relative name inside base; nothing when a component of it is empty, "." or "..",
// longer than file systems allow or holds a character a file name cannot. The export names
// are made safe where they are rendered; this is the last check before writing.
std::optional<QString> pathInside(const QString& base, const QString& name) {
  // split() keeps empty parts, so a leading, trailing or doubled "/" yields an empty component and
  // the name is refused. The length is counted in UTF-8 bytes, not characters: 200 times "ä" is
  // 400 bytes and fails.
  for (const QString& part : name.split(QLatin1Char('/'))) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.toUtf8().size() > 255 ||
        part != sanitizedFileName(part, QStringLiteral("-")))
      return std::nullopt;
  }
  // Both paths are absolute and cleaned before they are compared. The slash at the end of the
  // prefix matters: without it "/out/Ledra2/x" would count as inside "/out/Ledra".
  const QString root = QDir::cleanPath(QDir(base).absolutePath());
  const QString path = QDir::cleanPath(root + QLatin1Char('/') + name);
  if (!path.startsWith(root + QLatin1Char('/'))) return std::nullopt;
  return path;
}

QString describe(const DocumentSchema& document) {
  const QString title = document.text(QStringLiteral("title")).value_or(QString());
  return title.isEmpty() ? document.uid() : QStringLiteral("\"%1\"").arg(title);
}

// One run: the output folder and what has been written and gone wrong so far.
class Run {
 public:
  // The documents and options are kept by reference and must outlive the run; the folder must
  // already exist.
  Run(const ExportDocuments& documents, const BatchExportOptions& options, QString folder)
      : documents_(documents), options_(options), folder_(std::move(folder)) {}

  // Meant to be called once per Run: the result only grows, so a second call would list everything
  // twice. The order of the calls is also the order of the names in the result.
  void writeOutputs() {
    // Unique names of this run; the stem of each also names the document's original.
    names_ = uniquePromisedFileNamesForDocumentEntities(documents_, false);
    if (options_.datev) writeDatev();
    if (options_.xls) {
      const XlsGrouping grouping = options_.xlsGrouped ? XlsGrouping::kCategory : XlsGrouping::kNone;
      noteFile(QStringLiteral("Ledra.xlsx"), exportXLSForPositions(documents_, filePath(QStringLiteral("Ledra.xlsx")), grouping,
                                                        options_.table));
    }
    if (options_.csv)
      noteFile(QStringLiteral("Ledra.csv"), exportCSVForPositions(documents_, filePath(QStringLiteral("Ledra.csv")), options_.table));
    if (options_.json)
      noteFile(QStringLiteral("Ledra.json"), exportJSONForPositions(documents_, filePath(QStringLiteral("Ledra.json"))));
    if (options_.pdf) options_.pdfSingleFile ? writeSinglePdf() : writeDocumentPdfs();
    if (options_.originals) writeOriginals();
  }

  BatchExportResult& result() { return result_; }

 private:
  QString filePath(const QString& name) const { return QDir(folder_).filePath(name); }
  QString relative(const QString& path) const { return QDir(folder_).relativeFilePath(path); }

  // The writers return a reason on failure and nothing on success, so a filled optional is the
  // error case here.
  void noteFile(const QString& name, const std::optional<QString>& failure) {
    if (failure)
      result_.errors.append(QStringLiteral("%1 could not be written: %2").arg(name, *failure));
    else
      result_.files.append(name);
  }

  // A document can be listed several times, once for each output that left it out.
  void skip(const DocumentSchema& document, const QString& reason) { result_.skipped.push_back({document.uid(), reason}); }

  // The skipped documents are passed on even when the archive itself failed; whether "DATEV.zip"
  // counts as written depends on datev.error alone.
  void writeDatev() {
    const DatevExportResult datev = exportDATEVForPositions(documents_, filePath(QStringLiteral("DATEV.zip")), options_.table.library.currency);
    for (const QString& uid : datev.skippedUids)
      result_.skipped.push_back({uid, QStringLiteral("not in DATEV.zip: no amount, date or stored PDF")});
    noteFile(QStringLiteral("DATEV.zip"), datev.error);
  }

  void writeSinglePdf() {
    const QString path = filePath(QStringLiteral("Ledra.pdf"));
    const PdfExportResult written =
        options_.pdfFormatted
            ? writeStampedPdf(path, stampSources(documents_, options_.shared.get()),
                              stampOptions(options_.paper, options_.pdfDuplex, true))
            : qd::writeJoinedPDF(path, storedPdfPaths(documents_), options_.pdfDuplex);
    // Two gaps are told apart. A document without a stored PDF is only a skip, while a stored PDF
    // that cannot be read is an error and makes ok() false. Stamped output does not ask for a
    // stored file, as in writeDocumentPdfs().
    if (!options_.pdfFormatted)
      for (const auto& document : documents_)
        if (!document->qyAssetFileUrl()) skip(*document, QStringLiteral("no stored PDF for Ledra.pdf"));
    if (!written.skipped.isEmpty())
      result_.errors.append(QStringLiteral("%1 stored PDF(s) could not be read and are missing from Ledra.pdf")
                                .arg(written.skipped.size()));
    noteFile(QStringLiteral("Ledra.pdf"), written.error);
  }

  // The target of name inside the folder sub, its parent folders made; nothing (an error
  // noted) when that fails.
  std::optional<QString> preparedTarget(const DocumentSchema& document, const QString& sub, const QString& name) {
    // The subfolder, not the output folder, is the base of the check, so a name cannot climb out
    // of "Ledra" into a neighbouring output either.
    const std::optional<QString> target = pathInside(filePath(sub), name);
    if (!target) {
      skip(document, QStringLiteral("no usable export file name"));
      return std::nullopt;
    }
    // An export name may itself hold folders: "2024/Invoice.pdf" below "Ledra" needs "Ledra/2024"
    // before anything can be written there.
    if (!makeDirs(QFileInfo(*target).absolutePath())) {
      result_.errors.append(QStringLiteral("The folder of %1 could not be made").arg(relative(*target)));
      return std::nullopt;
    }
    return target;
  }

  // Judges a copy by whether a file is at the target afterwards. That is only conclusive if the
  // target was free before the copy.
  void noteCopy(const DocumentSchema& document, const QString& target, const QString& what) {
    if (QFileInfo(target).isFile())
      result_.files.append(relative(target));
    else
      result_.errors.append(QStringLiteral("The %1 of %2 could not be copied to %3").arg(what, describe(document), relative(target)));
  }

  // Handles each document on its own: a skip or an error ends only that turn of the loop. Only a
  // failure to make the "Ledra" folder ends the whole output.
  void writeDocumentPdfs() {
    if (!makeFolder(QStringLiteral("Ledra"))) return;
    for (size_t i = 0; i < documents_.size(); ++i) {
      const DocumentSchema& document = *documents_[i];
      if (names_[i].isEmpty()) {
        skip(document, QStringLiteral("no export file name"));
        continue;
      }
      if (!options_.pdfFormatted && !document.qyAssetFileUrl()) {
        skip(document, QStringLiteral("no stored PDF"));
        continue;
      }
      const std::optional<QString> target = preparedTarget(document, QStringLiteral("Ledra"), names_[i]);
      if (!target) continue;
      if (options_.pdfFormatted) {
        // The stamping takes a list, so the document goes in as a list of one. Duplex is fixed to
        // false because starting on an odd page matters only where documents are joined.
        const PdfExportResult written = writeStampedPdf(*target, stampSources({documents_[i]}, options_.shared.get()),
                                                        stampOptions(options_.paper, false, true));
        if (written.error)
          result_.errors.append(QStringLiteral("%1 could not be written: %2").arg(relative(*target), *written.error));
        else
          result_.files.append(relative(*target));
        continue;
      }
      document.copyFileToPath(QUrl::fromLocalFile(*target));
      noteCopy(document, *target, QStringLiteral("PDF"));
    }
  }

  // A document without an original is passed over without a skip entry, unlike a missing stored
  // PDF in writeDocumentPdfs().
  void writeOriginals() {
    if (!makeFolder(QStringLiteral("Originals"))) return;
    for (size_t i = 0; i < documents_.size(); ++i) {
      const DocumentSchema& document = *documents_[i];
      if (!document.qyAssetOriginalFileUrl()) continue;
      QString torso = names_[i];
      // Swaps the ending: "Invoice.pdf" with the original extension "docx" becomes "Invoice.docx",
      // and without an extension just "Invoice".
      if (torso.endsWith(kPdfExtension)) torso.chop(kPdfExtension.size());
      const std::optional<QString> extension = document.qyAssetOriginalPathExtension();
      const std::optional<QString> target =
          preparedTarget(document, QStringLiteral("Originals"), extension ? torso + QLatin1Char('.') + *extension : torso);
      if (!target) continue;
      // The names are unique as PDF names, but swapping the ending can make two meet: "a.pdf" with
      // extension "b" and "a.b.pdf" without one both become "a.b". The free name keeps the second
      // from colliding with the first, and lets noteCopy() judge the copy by the file's existence.
      const QString free = unusedFileName(*target);
      document.copyOriginalFileToPath(QUrl::fromLocalFile(free));
      noteCopy(document, free, QStringLiteral("original file"));
    }
  }

  // A failure is noted here once, and the caller then gives up its whole output instead of failing
  // again for each document.
  bool makeFolder(const QString& name) {
    if (makeDirs(filePath(name))) return true;
    result_.errors.append(QStringLiteral("The folder %1 could not be made").arg(name));
    return false;
  }

  const ExportDocuments& documents_;
  const BatchExportOptions& options_;
  const QString folder_;
  // names_[i] belongs to documents_[i]; an empty entry means the document has no usable name.
  QStringList names_;
  BatchExportResult result_;
};

// The result of a run that stops before any output is written.
BatchExportResult failed(const QString& message) {
  BatchExportResult result;
  result.errors.append(message);
  return result;
}

}  // namespace

BatchExportResult BatchExport::run(const ExportDocuments& documents, const QString& target, bool zip,
                                   const BatchExportOptions& options) {
  // Made absolute first, so the later steps do not depend on the working directory.
  const QString chosen = QFileInfo(target).absoluteFilePath();
  // exists() follows links and is false for a link whose target is gone. The second test finds
  // such a link, which would otherwise stay in the way.
  if (QFileInfo(chosen).exists() || QFileInfo(chosen).isSymLink()) {
    QString error;
    if (!moveItemToTrash(chosen, nullptr, &error)) {
      LumoLogger::log().info(QStringLiteral("#export ") + error);
      return failed(error);
    }
  }
  // Declared outside the if because the folder is deleted with this object: it has to live until
  // the archive has been written from it.
  std::optional<QTemporaryDir> temporary;
  QString folder = chosen;
  if (zip) {
    temporary.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("quilldesk-export-XXXXXX")));
    if (!temporary->isValid()) return failed(QStringLiteral("Folder creation did fail. Aborting."));
    folder = temporary->filePath(qyUUID());
  }
  if (!makeDirs(folder)) return failed(QStringLiteral("Folder creation did fail. Aborting."));
  Run run(documents, options, folder);
  run.writeOutputs();
  BatchExportResult result = std::move(run.result());
  if (zip) {
    // Without an archive none of the listed files reached the user, so the list is emptied. The
    // skipped documents and earlier errors stay.
    if (std::optional<QString> failure = writeFolderZipArchive(folder, chosen)) {
      result.errors << QStringLiteral("Sorry, something went wrong creating the ZIP file") << *failure;
      result.files.clear();
    }
  }
  // The caller tells the errors (the window's alert, the command's stderr); the log keeps them.
  for (const QString& error : result.errors) LumoLogger::log().info(QStringLiteral("#export ") + error);
  return result;
}

// Without local settings all the switches read through on() are off, the sign included. The PDF
// mode and the paper do not come from there and are still filled.
BatchExportOptions BatchExportOptions::ofLibrary(VXLedraLibrary& library) {
  const std::shared_ptr<LocalSchema> local = library.settingsLocal();
  auto on = [&](const QString& key) { return local && local->flag(key); };
  BatchExportOptions options;
  options.datev = on(kExportDATEV);
  options.xls = on(kExportXLS);
  options.xlsGrouped = on(kExportXLSGrouped);
  options.csv = on(kExportCSV);
  options.json = on(kExportJSON);
  options.pdf = on(kExportPDF);
  options.pdfFormatted = on(kExportPDFFormatted);
  options.pdfDuplex = on(kExportPDFDuplex);
  options.originals = on(kExportOriginal);
  // Only the value 1 selects the joined file; an unset key or another number means one PDF per
  // document.
  options.pdfSingleFile = UserDefaults::standard().intValue(kExportPDFModeKey, 0) == 1;
  // Has to be set before the columns, since the column catalogue is built from these library
  // facts.
  options.table.library = ExportLibrary::of(library);
  options.table.columns = mergedExportColumns(exportColumnCatalogue(options.table.library),
                                              local ? local->qyExportColumns() : std::nullopt);
  options.table.sign = on(kExportSign);
  options.paper = defaultPaperSize().size();
  options.shared = library.settingsSynced();
  return options;
}

// Without local settings the export goes to a folder.
bool exportsAsZip(VXLedraLibrary& library) {
  const std::shared_ptr<LocalSchema> local = library.settingsLocal();
  return local && local->flag(kExportZIP);
}

}  // namespace qd
