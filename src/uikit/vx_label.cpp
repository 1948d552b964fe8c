/*
 * A label whose raised look is a drop shadow effect, set directly or through form keys arriving as
 * dynamic properties.
 */
#include "uikit/vx_label.h"

#include <QGraphicsDropShadowEffect>

#include "uikit/form_bool.h"
#include "uikit/form_keys.h"

namespace qd {

VXLabel::VXLabel(QWidget* parent) : VXLabel(QString(), parent) {}

VXLabel::VXLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VXLabel::setBackgroundStyle(BackgroundStyle style) {
  backgroundStyle_ = style;
  if (style != kRaised) {
    // Only a shadow is removed; another kind of effect stays.
    if (qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect())) setGraphicsEffect(nullptr);
    return;
  }
  // Zero blur and an offset of one pixel make a sharp edge under the glyphs. Setting it deletes
  // the effect before it, so repeated calls do not stack.
  auto* edge = new QGraphicsDropShadowEffect(this);
  edge->setOffset(0, 1);
  edge->setBlurRadius(0);
  edge->setColor(QColor(255, 255, 255, 160));
  setGraphicsEffect(edge);
}

bool VXLabel::event(QEvent* event) {
  const QByteArray key = setDynamicPropertyName(this, event);
  if (!key.isEmpty()) {
    const FormKeyHandler handlers[] = {
        {{QStringLiteral("shadow"), QStringLiteral("raised")},
         [this](const QVariant& v) {
           if (formBool(v)) setBackgroundStyle(kRaised);
         }},
    };
    handleFormKey(key, property(key.constData()), handlers);
  }
  return QLabel::event(event);
}

}  // namespace qd
