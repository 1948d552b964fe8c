/*
 * Keeps a widget's alpha in the QGraphicsOpacityEffect installed on it, so nothing is stored here
 * and a widget without that effect reads as 1.
 */
#include "uikit/view_alpha.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>
#include <algorithm>

#include "foundation/logger.h"

namespace qd {

double alphaValue(const QWidget* widget) {
  const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

void setAlphaValue(QWidget* widget, double alpha) {
  alpha = std::clamp(alpha, 0.0, 1.0);
  QGraphicsEffect* current = widget->graphicsEffect();
  auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(current);
  // setGraphicsEffect deletes the effect it replaces, so another kind of effect ends the call
  // here, before alpha 1 could clear it or a smaller alpha replace it.
  if (current && !opacity) {
    LumoLogger::log().trace(
        QStringLiteral("Alpha %1 not applied: the widget has another graphics effect").arg(alpha));
    return;
  }
  if (alpha >= 1.0) {
    if (opacity) widget->setGraphicsEffect(nullptr);  // deletes the effect
    return;
  }
  if (!opacity) {
    opacity = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(opacity);
  }
  opacity->setOpacity(alpha);
}

}  // namespace qd
