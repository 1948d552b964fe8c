// A document's stored files: its main file and the file as received, kept as assets of the
// current library and named by their asset URLs.

#include <QFile>
#include <QMimeDatabase>

#include "foundation/logger.h"
#include "model/document_schema.h"
#include "model/document_services.h"
#include "platform/kit/atomic_file.h"

namespace qd {
namespace {

const QString kAssetScheme = QStringLiteral("asset:");

// Reports a URL without the scheme but does not reject it: the setters store the value either way.
// A missing URL, which clears the asset, passes without a message.
void checkAssetUrl(const std::optional<QString>& assetUrl, const QString& what) {
  if (assetUrl && !assetUrl->startsWith(kAssetScheme))
    LumoLogger::log().error(QStringLiteral("Invalid %1 URL: %2").arg(what, *assetUrl));
}

// An empty URL counts as no asset, so the services are asked only about a URL with some text.
std::optional<QUrl> localFile(const std::optional<QString>& assetUrl) {
  if (!assetUrl || assetUrl->isEmpty()) return std::nullopt;
  return documentServices()->fileUrlForAssetUrl(*assetUrl);
}

// Nothing can mean two things: no local file is known for the asset, which is silent, or the file
// could not be read, which is logged.
std::optional<QByteArray> readLocalFile(const std::optional<QString>& assetUrl) {
  const std::optional<QUrl> file = localFile(assetUrl);
  if (!file) return std::nullopt;
  FileReadError error;
  std::optional<QByteArray> data = readWholeFile(file->toLocalFile(), &error);
  if (!data) LumoLogger::log().error(QStringLiteral("Error reading file: ") + error.message);
  return data;
}

void copyLocalFile(const std::optional<QString>& assetUrl, const QUrl& destination) {
  const std::optional<QUrl> file = localFile(assetUrl);
  if (!file) return;
  QFile source(file->toLocalFile());
  // QFile::copy does not overwrite, so an existing file at the destination makes the copy fail.
  // The failure goes to the log alone; the caller gets no result to check.
  if (!source.copy(destination.toLocalFile()))
    LumoLogger::log().error(QStringLiteral("Error copying file: ") + source.errorString());
}

}  // namespace

void DocumentSchema::setQyAsset(const std::optional<QString>& assetUrl) {
  checkAssetUrl(assetUrl, QStringLiteral("qyAsset"));
  // An empty Value clears the attribute.
  setValue(QStringLiteral("asset"), assetUrl ? Value(*assetUrl) : Value());
}

void DocumentSchema::setQyAssetOriginal(const std::optional<QString>& assetUrl) {
  checkAssetUrl(assetUrl, QStringLiteral("qyAssetOriginal"));
  setValue(QStringLiteral("assetOriginal"), assetUrl ? Value(*assetUrl) : Value());
}

std::optional<QUrl> DocumentSchema::qyAssetFileUrl() const { return localFile(qyAsset()); }

std::optional<QUrl> DocumentSchema::qyAssetOriginalFileUrl() const { return localFile(qyAssetOriginal()); }

void DocumentSchema::qyAssetSetWithData(const QByteArray& data, const std::optional<QString>& name,
                                        const std::optional<QString>& mime) {
  // The data is stored first and the document is pointed at it only on success, so a failed store
  // leaves the previous asset in place.
  if (std::optional<QString> assetUrl = documentServices()->storeAsset(data, name, mime))
    setQyAsset(assetUrl);
}

void DocumentSchema::qyAssetOriginalSetWithData(const QByteArray& data, const std::optional<QString>& name,
                                                const std::optional<QString>& mime) {
  // As with the main file, the former original stays set when storing fails.
  if (std::optional<QString> assetUrl = documentServices()->storeAsset(data, name, mime))
    setQyAssetOriginal(assetUrl);
}

// The file is read again on each call, so callers that need the bytes repeatedly should keep them.
std::optional<QByteArray> DocumentSchema::qyAssetData() const { return readLocalFile(qyAsset()); }

std::optional<QByteArray> DocumentSchema::qyAssetOriginalData() const {
  return readLocalFile(qyAssetOriginal());
}

void DocumentSchema::copyFileToPath(const QUrl& destination) const { copyLocalFile(qyAsset(), destination); }

void DocumentSchema::copyOriginalFileToPath(const QUrl& destination) const {
  copyLocalFile(qyAssetOriginal(), destination);
}

// There are three outcomes: "bin" when there is no original or its facts are unknown, the
// preferred suffix of its type, such as "pdf" for application/pdf, and nothing when the type has
// no suffix.
std::optional<QString> DocumentSchema::qyAssetOriginalPathExtension() const {
  const std::optional<QString> original = qyAssetOriginal();
  const std::optional<AssetFacts> facts = original ? documentServices()->assetFacts(*original) : std::nullopt;
  if (!facts) return QStringLiteral("bin");
  // An unknown type name yields an invalid QMimeType, whose suffix is empty, so it ends in the
  // nothing case below.
  const QString suffix = QMimeDatabase().mimeTypeForName(facts->type).preferredSuffix();
  if (suffix.isEmpty()) return std::nullopt;
  return suffix;
}

}  // namespace qd
