/*
 * Keeps the list of recent libraries in the user defaults and reads it back for display. Writing
 * puts the newest first and removes its duplicates; reading filters out folders that are not
 * there, without changing what is stored.
 */
#include "app/delegate/recent_libraries.h"

#include <QDir>
#include <QFileInfo>

#include "platform/kit/user_defaults.h"

namespace qd {

namespace {

// Gives different spellings of a path, such as one with a trailing slash, a single form to
// compare. Symbolic links are not resolved.
QUrl normalised(const QUrl& url) { return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile())); }

}  // namespace

QList<QUrl> recentLibraries(const UserDefaults& defaults) {
  QList<QUrl> urls;
  for (const Value& entry : defaults.arrayValue(kRecentLibrariesKey)) {
    const QUrl url(entry.toString());
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir()) urls.append(normalised(url));
  }
  return urls;
}

void noteRecentLibrary(UserDefaults& defaults, const QUrl& url) {
  if (!url.isLocalFile()) return;
  const QUrl added = normalised(url);
  ValueArray entries{Value(added.toString())};
  for (const Value& entry : defaults.arrayValue(kRecentLibrariesKey)) {
    // The new library already counts as one, so at most nine older entries follow it.
    if (static_cast<int>(entries.size()) >= kRecentLibrariesAtMost) break;
    if (QUrl(entry.toString()).isLocalFile() && normalised(QUrl(entry.toString())) != added) entries.push_back(entry);
  }
  defaults.setValue(kRecentLibrariesKey, Value(std::move(entries)));
}

QList<QVariantMap> recentDocuments(const UserDefaults& defaults) {
  QList<QVariantMap> documents;
  for (const QUrl& url : recentLibraries(defaults))
    documents.append({{QStringLiteral("title"), QFileInfo(url.toLocalFile()).fileName()},
                      {QStringLiteral("path"), url.toLocalFile()},
                      {QStringLiteral("url"), url}});
  return documents;
}

}  // namespace qd
