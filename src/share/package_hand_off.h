// Handing a written import package to the application without bringing it forward: the bus's
// Open with "activate" false to the running instance, which the bus starts through its
// service file when none runs; without either, a detached `quilldesk --no-activate PACKAGE`.
//
// Main thread.

#ifndef QUILLDESK_SHARE_PACKAGE_HAND_OFF_H_
#define QUILLDESK_SHARE_PACKAGE_HAND_OFF_H_

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace qd {

// program: the quilldesk program to start as the last resort. Nothing on success, else what
// failed.
std::optional<QString> handOffImportPackage(QDBusConnection bus, const QString& packagePath, const QString& program);

// quilldesk beside this program, else the one on PATH; empty when there is none.
QString applicationProgram();

}  // namespace qd

#endif  // QUILLDESK_SHARE_PACKAGE_HAND_OFF_H_
