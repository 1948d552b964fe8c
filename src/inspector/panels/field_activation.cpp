/*
 * Turns the two focus callbacks of a field into interface notifications through one shared post,
 * so both carry the same sender and key path entry.
 */
#include "inspector/panels/field_activation.h"

#include "foundation/interface_notifications.h"
#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "inspector/binding/record_binding.h"

#include <QWidget>

namespace qd {

namespace {

void post(const QString& name, QWidget* field) {
  QD_SOFT_ASSERT_MSG(isMainThread(), QStringLiteral("Code running outside of main thread."));
  // A field without this property gives an empty string here, which is sent as "-" below.
  const QString keyPath = field->property(kKeyPathFormKey).toString();
  postInterfaceNotification(name, Value(), field,
                            {{kActivatedKeyPathKey, keyPath.isEmpty() ? QStringLiteral("-") : keyPath}});
}

}  // namespace

void FieldActivationPoster::textFieldDidBecomeFirstResponder(QWidget* field) {
  post(kDidActivateTextFieldNotification, field);
}

void FieldActivationPoster::textFieldWillResignFirstResponder(QWidget* field) {
  post(kDidDeactivateTextFieldNotification, field);
}

}  // namespace qd
