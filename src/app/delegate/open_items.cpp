/*
 * Sorts the URLs handed to the application into a plan, and reads the contents of the two kinds
 * that carry other things: import links and import packages. planOpenItems goes by names and by
 * the facts its lookup returns, so it reads no file contents. pdfOfImportLink and
 * readImportPackage do the reading as separate steps. The first refuses a link as a whole, while
 * the second skips single bad entries and keeps the rest.
 */
#include "app/delegate/open_items.h"

#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

#include "foundation/logger.h"
#include "library/property_list.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/base64_text.h"

namespace qd {

namespace {

// Info.plist of a package is a few kilobytes; a bigger one is no package of ours.
constexpr qint64 kMaximumInfoBytes = 4 * 1024 * 1024;

// Name and kind must both fit: a regular file called "Books.quilldesk" is a plain file, and so is
// a folder named just ".quilldesk", which the size test excludes. The package suffix, unlike the
// other two, is matched with its case.
ItemRole roleOf(const QString& path, const PathFacts& facts) {
  const QString name = QFileInfo(path).fileName();
  if (facts.isDirectory && name.endsWith(kLibrarySuffix, Qt::CaseInsensitive) && name.size() > kLibrarySuffix.size())
    return ItemRole::library;
  if (facts.isDirectory && name.endsWith(kImportPackageSuffix)) return ItemRole::importPackage;
  if (facts.isRegularFile && name.endsWith(kInvoiceExportSuffix, Qt::CaseInsensitive)) return ItemRole::invoiceExport;
  return ItemRole::file;
}

}  // namespace

// Both tests follow symbolic links. A path that does not exist yields false twice and so ends up
// with the role file.
PathFacts pathFactsOnDisk(const QString& path) {
  const QFileInfo info(path);
  return {info.isDir(), info.isFile()};
}

bool isOwnScheme(const QUrl& url) {
  static const QStringList kSchemes{"ledra", "quilldesk", "ledra2", "ledra-sync"};
  return kSchemes.contains(url.scheme().toLower());
}

OpenItemsPlan planOpenItems(const QList<QUrl>& urls, const PathFactsLookup& facts) {
  OpenItemsPlan plan;
  // A pass of its own, before any sorting, so that an own link wins wherever it stands in the list
  // and the plan returned with it holds no other items.
  for (const QUrl& url : urls) {
    if (isOwnScheme(url)) {
      plan.link = url;
      return plan;
    }
  }
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    // Cleaning also drops a trailing slash; with it, fileName() of "/a/Books.quilldesk/" would be
    // empty and the folder would not be recognised as a library.
    const QString path = QDir::cleanPath(url.toLocalFile());
    const PathFacts pathFacts = facts(path);
    OpenItem item{QUrl::fromLocalFile(path), roleOf(path, pathFacts)};
    switch (item.role) {
      case ItemRole::library:
        plan.libraries.push_back(item.url);
        // Goes on with the next URL, so a library never reaches the push into others after the
        // switch.
        continue;
      case ItemRole::invoiceExport:
        plan.display = true;
        break;
      case ItemRole::importPackage:
        plan.display = false;
        break;
      case ItemRole::file:
        // A folder with the prefix is still imported, but it is not marked for the trash and does
        // not hide the window.
        if (pathFacts.isRegularFile && QFileInfo(path).fileName().startsWith(kMoveToTrashPrefix)) {
          item.moveToTrashAfterImport = true;
          plan.display = false;
        }
        break;
    }
    plan.others.push_back(item);
  }
  return plan;
}

std::optional<QByteArray> pdfOfImportLink(const QUrl& link, QString* refusal) {
  auto refuse = [refusal](const QString& why) -> std::optional<QByteArray> {
    if (refusal) *refusal = why;
    return std::nullopt;
  };
  const QUrlQuery query(link);
  if (!query.hasQueryItem(QStringLiteral("content"))) return refuse(QStringLiteral("no content"));
  // Full decoding resolves percent escapes but leaves "+" as it is, which standard base64 needs.
  const QString text = query.queryItemValue(QStringLiteral("content"), QUrl::FullyDecoded);
  // Four characters of base64 carry three bytes: a longer text cannot decode to an allowed PDF.
  if (text.size() > (kMaximumLinkPDFBytes / 3 + 1) * 4 + 4) return refuse(QStringLiteral("content over 50 MiB"));
  std::optional<QByteArray> data = dataFromCanonicalBase64(text);
  if (!data) return refuse(QStringLiteral("content is no base64"));
  // The length test above is rounded up: 69905072 characters pass it and can carry 52428804 bytes,
  // four more than allowed, so the decoded size is checked exactly.
  if (data->size() > kMaximumLinkPDFBytes) return refuse(QStringLiteral("content over 50 MiB"));
  if (!data->startsWith("%PDF-")) return refuse(QStringLiteral("content is no PDF"));
  return data;
}

ImportPackageContent readImportPackage(const QString& packagePath) {
  ImportPackageContent content;
  const QString infoPath = QDir(packagePath).filePath(QStringLiteral("Info.plist"));
  // The size is checked before the file is read into memory. A missing, oversized or unreadable
  // Info.plist costs only the note and the links; the files are still collected below.
  if (QFileInfo(infoPath).isFile() && QFileInfo(infoPath).size() <= kMaximumInfoBytes) {
    std::optional<QByteArray> bytes = readWholeFile(infoPath);
    std::optional<Value> info = bytes ? readPropertyList(*bytes) : std::nullopt;
    LumoLogger::log().dump("info", info ? QString::fromUtf8(bytes->left(2048)) : QString());
    if (info && info->isObject()) {
      const Value& note = (*info)[QStringLiteral("note")];
      if (note.isString()) content.note = note.toString();
      const Value& urls = (*info)[QStringLiteral("urls")];
      if (urls.isArray()) {
        for (const Value& entry : urls.toArray()) {
          const QUrl url(entry.toString(), QUrl::StrictMode);
          const QString scheme = url.scheme().toLower();
          if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            content.links.push_back(url);
          else
            LumoLogger::log().warn(QStringLiteral("Import package link refused: %1").arg(entry.toString()));
        }
      }
    }
  }
  const QDir files(QDir(packagePath).filePath(QStringLiteral("Files")));
  // Hidden and System make dot files, sockets and broken links show up as well, so that what is
  // refused below is logged instead of going unnoticed. Sorting by name keeps the order stable.
  for (const QFileInfo& entry : files.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                                                    QDir::Name)) {
    // isFile() follows links, so a link to a regular file elsewhere would pass without the
    // separate link test.
    if (entry.isSymLink() || !entry.isFile()) {
      LumoLogger::log().warn(QStringLiteral("Import package entry refused: %1").arg(entry.fileName()));
      continue;
    }
    content.files.push_back(entry.absoluteFilePath());
  }
  return content;
}

}  // namespace qd
