/*
 * Builds the clipboard data in two stages. First every document is turned into a JSON record by
 * one function per generation, and the three resulting objects are encoded under their own
 * formats. Then, only when a library is given, the stored files are copied and the copies' URLs
 * added in two further formats. Each early return between the stages still hands back the JSON
 * formats, so trouble with files never costs the records.
 */
#include "import/pasteboard/pasteboard_writer.h"

#include "foundation/app_info.h"
#include "foundation/logger.h"
#include "foundation/uid.h"
#include "import/pasteboard/pasteboard_temp_folder.h"
#include "import/pasteboard/pasteboard_types.h"
#include "library/vx_ledra_library.h"
#include "model/export_file_names.h"
#include "model/pasteboard_records.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace qd {
namespace {

// Dereferences each entry unchecked, so the list must hold no null pointer. An empty list gives an
// empty "items" array.
ValueArray recordsOf(const DocumentList& documents, Value (*record)(const DocumentSchema&)) {
  ValueArray items;
  for (const auto& document : documents) items.push_back(record(*document));
  return items;
}

// Gives the member function the plain function signature that recordsOf takes.
Value jsonObjectOf(const DocumentSchema& document) { return document.toJSONObject(); }

// Copies the stored files under their export names; the URLs of the copies.
QList<QUrl> copyStoredFiles(const DocumentList& documents, const VXLedraLibrary& library) {
  QList<QUrl> urls;
  // Documents with a file on disk are gathered before a folder is requested, so a selection
  // without files uses up no numbered folder.
  DocumentList withFile;
  for (const auto& document : documents) {
    const std::optional<QUrl> file = document->qyAssetFileUrl();
    if (file && QFile::exists(file->toLocalFile())) withFile.push_back(document);
  }
  if (withFile.empty()) return urls;
  const std::optional<QString> folder = newEmptyTempFolder(library);
  if (!folder) return urls;
  // Names are matched to withFile by index below, so both lists must keep the same length and
  // order.
  const QStringList names = uniquePromisedFileNamesForDocumentEntities(withFile, true);
  for (size_t i = 0; i < withFile.size(); ++i) {
    const QString target = QDir(*folder).filePath(names.at(static_cast<qsizetype>(i)));
    // QFile::copy does not overwrite: a target that exists already makes it fail. That document is
    // logged and left out, and the loop goes on with the rest.
    if (QFile::copy(withFile[i]->qyAssetFileUrl()->toLocalFile(), target))
      urls << QUrl::fromLocalFile(target);
    else
      LumoLogger::log().warn(QStringLiteral("Pasteboard: the file could not be copied to %1").arg(target));
  }
  return urls;
}

}  // namespace

Value ownItemGeneration1(const DocumentList& documents) {
  return Value{{QStringLiteral("items"), Value(recordsOf(documents, pasteboardRecordV1))}};
}

Value ownItemGeneration2(const DocumentList& documents) {
  return Value{{QStringLiteral("creator"), appName() + QLatin1Char(' ') + appVersion()},
               {QStringLiteral("items"), Value(recordsOf(documents, pasteboardRecordV2))},
               {QStringLiteral("version"), Value(2)}};
}

Value ownItemGeneration3(const DocumentList& documents, const std::shared_ptr<VXLedraLibrary>& library) {
  // A library with an empty uid is treated like no library.
  const QString id = library && !library->uid().isEmpty() ? library->uid() : qyUUID();
  return Value{{QStringLiteral("apiVersion"), QStringLiteral("1.0")},
               {QStringLiteral("creator"), appName()},
               {QStringLiteral("creatorVersion"), appVersion()},
               {QStringLiteral("id"), id},
               {QStringLiteral("items"), Value(recordsOf(documents, jsonObjectOf))},
               {QStringLiteral("type"), QStringLiteral("ledra")}};
}

std::unique_ptr<QMimeData> pasteboardDataForDocuments(const DocumentList& documents,
                                                      const std::shared_ptr<VXLedraLibrary>& library) {
  auto data = std::make_unique<QMimeData>();
  data->setData(kOwnPasteboardType, encodeOwnItem(ownItemGeneration1(documents)));
  data->setData(kOwnPasteboardType2, encodeOwnItem(ownItemGeneration2(documents)));
  data->setData(kOwnPasteboardType3, encodeOwnItem(ownItemGeneration3(documents, library)));
  if (!library) return data;
  const QList<QUrl> files = copyStoredFiles(documents, *library);
  if (files.isEmpty()) return data;
  data->setUrls(files);
  QByteArray copied = "copy";
  // Encoded URLs hold no raw spaces or line breaks, so one line stays one file: "a b.pdf" ends in
  // a%20b.pdf. No newline follows the last URL.
  for (const QUrl& file : files) copied += '\n' + file.toEncoded();
  data->setData(kGnomeCopiedFilesFormat, copied);
  return data;
}

}  // namespace qd
