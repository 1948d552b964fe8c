// The libraries opened last, newest first, kept in the user defaults under
// "VXRecentDocumentURLs" (at most ten absolute file URLs). Packages that have gone are left
// out when the list is read.
//
// Main thread only.

#ifndef QUILLDESK_APP_DELEGATE_RECENT_LIBRARIES_H_
#define QUILLDESK_APP_DELEGATE_RECENT_LIBRARIES_H_

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace qd {

class UserDefaults;

inline const QString kRecentLibrariesKey = QStringLiteral("VXRecentDocumentURLs");
inline constexpr int kRecentLibrariesAtMost = 10;

QList<QUrl> recentLibraries(const UserDefaults& defaults);
void noteRecentLibrary(UserDefaults& defaults, const QUrl& url);

// {"title": last path component, "path": file path, "url": the URL} per recent library.
QList<QVariantMap> recentDocuments(const UserDefaults& defaults);

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_RECENT_LIBRARIES_H_
