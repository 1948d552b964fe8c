/*
 * Returns the first match, so an SVG resource hides a PNG of that name, and both hide a theme
 * icon.
 */
#include "uikit/named_icon.h"

#include <QFile>

namespace qd {

QIcon namedIcon(const QString& name) {
  if (name.isEmpty()) return {};
  for (const char* suffix : {".svg", ".png"}) {
    const QString path = QStringLiteral(":/images/") + name + QLatin1String(suffix);
    if (QFile::exists(path)) return QIcon(path);
  }
  return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

}  // namespace qd
