// The names under which the window process serves the session bus: the well-known name
// whose owner is the one running instance, and the objects a later launch, the share
// program and scripts call.

#ifndef QUILLDESK_APP_DELEGATE_BUS_NAMES_H_
#define QUILLDESK_APP_DELEGATE_BUS_NAMES_H_

#include <QString>

namespace qd {

inline const QString kApplicationId = QStringLiteral("org.quilldesk.Quilldesk");
inline const QString kApplicationPath = QStringLiteral("/org/quilldesk/Quilldesk");
inline const QString kFreedesktopApplicationInterface = QStringLiteral("org.freedesktop.Application");
inline const QString kScriptingPath = QStringLiteral("/org/quilldesk/Quilldesk/Scripting");
inline const QString kScriptingInterface = QStringLiteral("org.quilldesk.Quilldesk.Scripting");

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_BUS_NAMES_H_
