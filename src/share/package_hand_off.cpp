/*
 * Delivers a package path over D-Bus first and by starting the program second, keeping the bus
 * error so that the final message can name both failures.
 */
#include "share/package_hand_off.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <optional>

#include "app/delegate/bus_names.h"

namespace qd {

namespace {

// A start through the bus loads the library before it answers.
constexpr int kOpenTimeoutMs = 60000;

}  // namespace

QString applicationProgram() {
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quilldesk"));
  if (QFileInfo(beside).isExecutable()) return beside;
  return QStandardPaths::findExecutable(QStringLiteral("quilldesk"));
}

// An error reply, a timeout included, also leads to the detached start. With an empty program
// there is nothing left to try, and the bus error is returned.
std::optional<QString> handOffImportPackage(QDBusConnection bus, const QString& packagePath, const QString& program) {
  QString busFailure = QStringLiteral("no session bus");
  if (bus.isConnected()) {
    QDBusMessage open = QDBusMessage::createMethodCall(kApplicationId, kApplicationPath, kFreedesktopApplicationInterface,
                                                       QStringLiteral("Open"));
    open.setAutoStartService(true);
    // The bus call takes a list of URLs, so the path is encoded as a file URL; the command line
    // below gets the plain path.
    open << QStringList{QUrl::fromLocalFile(packagePath).toString(QUrl::FullyEncoded)}
         << QVariantMap{{QStringLiteral("activate"), false}};
    const QDBusMessage reply = bus.call(open, QDBus::Block, kOpenTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return std::nullopt;
    busFailure = reply.errorMessage();
  }
  if (program.isEmpty()) return QStringLiteral("Quilldesk could not be reached (%1) and was not found").arg(busFailure);
  // Success here means only that the process started, not that it has imported the package.
  if (!QProcess::startDetached(program, {QStringLiteral("--no-activate"), packagePath}))
    return QStringLiteral("Quilldesk could not be reached (%1) nor started").arg(busFailure);
  return std::nullopt;
}

}  // namespace qd
