/*
 * Asks a running file manager over the session bus to show the files, and opens their folders
 * through the desktop when that request cannot be made.
 */
#include "window/list/file_manager_reveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>

namespace qd {

void revealInFileManager(const QList<QUrl>& files) {
  if (files.isEmpty()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
    QStringList uris;
    for (const QUrl& file : files) uris << file.toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItems"));
    call << uris << QString();
    // A true result means the message was queued, not that the file manager acted on it; no reply
    // is awaited.
    if (bus.send(call)) return;
  }
  // The set opens each folder once: three files in two folders open two.
  QSet<QString> folders;
  for (const QUrl& file : files) folders.insert(QFileInfo(file.toLocalFile()).absolutePath());
  for (const QString& folder : folders) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace qd
