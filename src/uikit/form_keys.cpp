/*
 * Hands a form's property to the first handler that lists its lowercased name, so a key listed
 * twice reaches the earlier handler alone.
 */
#include "uikit/form_keys.h"

#include <QEvent>
#include <QObject>

namespace qd {

bool handleFormKey(const QByteArray& key, const QVariant& value, std::span<const FormKeyHandler> handlers) {
  const QString lowered = QString::fromUtf8(key).toLower();
  for (const FormKeyHandler& handler : handlers) {
    if (handler.keys.contains(lowered)) {
      handler.apply(value);
      return true;
    }
  }
  return false;
}

QByteArray setDynamicPropertyName(const QObject* object, const QEvent* event) {
  if (event->type() != QEvent::DynamicPropertyChange) return {};
  const QByteArray name = static_cast<const QDynamicPropertyChangeEvent*>(event)->propertyName();
  // Qt sends the same event when a property is removed; its value is then invalid, which tells the
  // two apart.
  return object->property(name.constData()).isValid() ? name : QByteArray();
}

}  // namespace qd
