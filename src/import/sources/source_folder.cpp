/*
 * Resolves a watched folder's record to a path and answers questions about paths.
 * sourceFolderURL() is the centre: sourceSubTitle() and sourceCanDeleteAfterImport() go through
 * it, and it fills a table shared by all threads. An entry in that table wins over the record, so
 * once a folder is resolved, its pattern and folderPath are not read again.
 */
#include "import/sources/source_folder.h"

#include "platform/kit/base64_text.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace qd {

namespace {

struct FolderTable {
  std::mutex mutex;
  QHash<QString, QUrl> urls;  // GUARDED_BY(mutex)
};

FolderTable& folderTable() {
  static FolderTable table;
  return table;
}

// An empty URL drops the entry, so an unresolved folder is tried again on the next call. Records
// without a uid are not kept, as they would all share one key.
void remember(const QString& uid, const QUrl& url) {
  if (uid.isEmpty()) return;
  FolderTable& table = folderTable();
  std::lock_guard lock(table.mutex);
  if (url.isEmpty())
    table.urls.remove(uid);
  else
    table.urls.insert(uid, url);
}

}  // namespace

QString standardizedFolderPath(const QString& path) {
  QString expanded = path;
  // Only a lone "~" or a leading "~/" is expanded; "~name" is taken as a relative path.
  if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
    expanded = QDir::homePath() + expanded.mid(1);
  return QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
}

// "/a" becomes "L2E="; sourceFolderURL() decodes the base64 and then the UTF-8.
QString sourcePatternForPath(const QString& path) { return QString::fromLatin1(path.toUtf8().toBase64()); }

QUrl sourceFolderURL(const SourceSchema& source) {
  const QString uid = source.uid();
  if (!uid.isEmpty()) {
    FolderTable& table = folderTable();
    // The lock ends with this block, since remember() below takes the same non-recursive mutex.
    std::lock_guard lock(table.mutex);
    if (const auto found = table.urls.constFind(uid); found != table.urls.cend()) return *found;
  }
  if (const std::optional<QString> pattern = source.text(QStringLiteral("pattern")); pattern && !pattern->isEmpty()) {
    if (const std::optional<QByteArray> bytes = dataFromCanonicalBase64(*pattern); bytes && !bytes->isEmpty()) {
      const QUrl url = QUrl::fromLocalFile(standardizedFolderPath(QString::fromUtf8(*bytes)));
      remember(uid, url);
      return url;
    }
  }
  const QString path = source.text(QStringLiteral("folderPath")).value_or(QString());
  const QUrl url = path.isEmpty() ? QUrl() : QUrl::fromLocalFile(standardizedFolderPath(path));
  remember(uid, url);
  return url;
}

QString sourceImage(const SourceSchema& source) {
  switch (source.value(QStringLiteral("mode")).toInt()) {
    case 0: return QStringLiteral("Files");
    case 1: return QStringLiteral("Mail");
    case 2: return QStringLiteral("Folder");
    default: return QString();
  }
}

QString sourceSubTitle(const SourceSchema& source) {
  const QUrl url = sourceFolderURL(source);
  if (url.isEmpty()) return QString();
  const QString path = url.toLocalFile();
  const QString home = QDir::homePath();
  if (pathBelongsToFolder(path, home)) return QStringLiteral("~") + path.mid(home.size());
  return path;
}

bool sourceCanDeleteAfterImport(const SourceSchema& source) {
  // What is already on stays allowed whatever the folder holds, so that it can be switched off.
  if (source.flag(QStringLiteral("deleteAfterImport"))) return true;
  const QUrl url = sourceFolderURL(source);
  if (url.isEmpty() || !QFileInfo(url.toLocalFile()).isDir()) return false;
  const QStringList entries =
      QDir(url.toLocalFile()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : entries)
    if (!name.startsWith(QLatin1Char('.'))) return false;
  return true;
}

bool isHiddenPath(const QString& path) {
  QString rest = path;
  // For "/home/u/.cache/a.pdf" the first round looks at "a.pdf", the second at ".cache" and
  // returns true.
  for (int examined = 0; examined < 10; ++examined) {
    if (rest.size() < 3) return false;
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    const QString last = rest.mid(slash + 1);
    if (last.isEmpty()) return false;
    if (last.startsWith(QLatin1Char('.'))) return true;
    rest = slash <= 0 ? QString() : rest.left(slash);
  }
  return false;
}

bool pathBelongsToFolder(const QString& path, const QString& folder) {
  if (folder.isEmpty()) return false;
  if (path == folder) return true;
  // A folder that ends in a slash, such as "/", gets no second one, as no clean path starts with
  // "//".
  const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return path.startsWith(prefix);
}

}  // namespace qd
