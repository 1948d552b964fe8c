// Matching the user-defined keys of a form to their handlers.
//
// Forms configure the base view classes with dynamic properties (user-defined keys). A class
// lists its keys, each with its alternative spellings, and hands every dynamic property that
// is set to handleFormKey. Keys match without regard to case, as forms spell them freely
// ("bgColor", "bgcolor"). A key that matches nothing stays an ordinary dynamic property.

#ifndef QUILLDESK_UIKIT_FORM_KEYS_H_
#define QUILLDESK_UIKIT_FORM_KEYS_H_

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <span>

class QEvent;
class QObject;

namespace qd {

struct FormKeyHandler {
  QStringList keys;  // lower case
  std::function<void(const QVariant& value)> apply;
};

// Runs the handler whose keys contain key; false when none does.
bool handleFormKey(const QByteArray& key, const QVariant& value, std::span<const FormKeyHandler> handlers);

// The name of the dynamic property that just changed when event is a dynamic-property change
// with a value (not a removal); empty otherwise.
QByteArray setDynamicPropertyName(const QObject* object, const QEvent* event);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_FORM_KEYS_H_
