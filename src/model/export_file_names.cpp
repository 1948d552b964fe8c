/*
 * Renders the export template into a file name and numbers the names that clash within one export.
 * Single lookups ask the uid cache first and render only on a miss. The batch function empties
 * that cache, then refills it document by document, so later single lookups repeat the numbered
 * names.
 */
#include "model/export_file_names.h"

#include <QHash>
#include <QSet>

#include "model/document_property.h"
#include "model/document_services.h"
#include "model/tokens/token_template.h"
#include "platform/kit/file_names.h"

namespace qd {
namespace {

const QString kExtension = QStringLiteral(".pdf");

QHash<QString, QString>& uniqueNameCache() {
  static QHash<QString, QString> cache;
  return cache;
}

}  // namespace

QString promisedFileNameTorso(const DocumentSchema& document) {
  const Value templateText = documentServices()->sharedSetting(QStringLiteral("sTemplateExport"));
  const std::optional<QString> path =
      filePathForObject(document, templateText.isString() ? templateText.toString() : QString());
  QString torso = sanitizedRelativeFilePath(path.value_or(QString()));
  // Dropped because promisedFileName appends the extension again; "scan.PDF" would otherwise
  // become "scan.PDF.pdf".
  if (torso.toLower().endsWith(kExtension)) torso.chop(kExtension.size());
  return torso.isEmpty() ? QStringLiteral("ledra-export") : torso;
}

QString promisedFileName(const DocumentSchema& document) {
  const auto cached = uniqueNameCache().constFind(document.uid());
  if (cached != uniqueNameCache().constEnd()) return *cached;
  return promisedFileNameTorso(document) + kExtension;
}

QStringList uniquePromisedFileNamesForDocumentEntities(const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                                                       bool withoutFolder) {
  // Must come before the loop: promisedFileName prefers cached names, so an earlier "scan 1.pdf"
  // would be taken as the base name.
  uniqueNameCache().clear();
  QStringList names;
  QSet<QString> taken;  // the names so far, for exports of many documents
  for (const std::shared_ptr<DocumentSchema>& document : documents) {
    QString name = promisedFileName(*document);
    if (withoutFolder && name.contains(QLatin1Char('/'))) name = name.section(QLatin1Char('/'), -1);
    const QString stem = name.left(std::max<qsizetype>(0, name.size() - kExtension.size()));
    QString candidate = name;
    // The number goes between stem and extension and restarts at 1 for each document; with
    // "a/scan.pdf" taken, the next is "a/scan 1.pdf".
    for (int number = 1; taken.contains(candidate); ++number)
      candidate = QStringLiteral("%1 %2%3").arg(stem).arg(number).arg(kExtension);
    taken.insert(candidate);
    names.append(candidate);
    uniqueNameCache().insert(document->uid(), candidate);
  }
  return names;
}

void addExportFileNameProperties(PropertyTable& table) {
  table.add(documentProperty("promisedFileName", promisedFileName, {QStringLiteral("asset")}));
}

}  // namespace qd
