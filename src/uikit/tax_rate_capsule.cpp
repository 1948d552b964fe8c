/*
 * Holds the capsule colour and writes it into a style sheet rule bound to one object name.
 */
#include "uikit/tax_rate_capsule.h"

namespace qd {

const QColor& taxRateCapsuleBackground() {
  static const QColor color = [] {
    QColor gray(128, 128, 128);
    gray.setAlphaF(0.2f);
    return gray;
  }();
  return color;
}

QString taxRateCapsuleStyleSheet(const QString& objectName) {
  const QColor& fill = taxRateCapsuleBackground();
  // The alpha is written on the 0 to 255 scale: 0.2 opacity becomes 51.
  return QStringLiteral("#%1 { background: rgba(%2, %3, %4, %5); border-radius: 10px; }")
      .arg(objectName)
      .arg(fill.red())
      .arg(fill.green())
      .arg(fill.blue())
      .arg(fill.alpha());
}

}  // namespace qd
