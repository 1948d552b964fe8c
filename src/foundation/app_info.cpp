#include "foundation/app_info.h"

#include <QCoreApplication>

namespace qd {

void registerApplicationInfo(const QString& name, const QString& version) {
  QCoreApplication::setApplicationName(name);
  QCoreApplication::setApplicationVersion(version);
}

// QCoreApplication fills in the executable's name when none was set; only a registered
// name counts, so the fallback of a program that never registered stays "App".
QString appName() {
  static const QString kFallback = QStringLiteral("App");
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() || name == QCoreApplication::applicationFilePath().section('/', -1) ? kFallback : name;
}

QString appVersion() {
  const QString version = QCoreApplication::applicationVersion();
  return version.isEmpty() ? QStringLiteral("0.0") : version;
}

}  // namespace qd
