// Reading a switch from a form key: a Bool as it is, a text or number as the application's
// switches read it (value_text.h boolValue: "yes", "true", "1" are on).

#ifndef QUILLDESK_UIKIT_FORM_BOOL_H_
#define QUILLDESK_UIKIT_FORM_BOOL_H_

#include <QVariant>

namespace qd {

bool formBool(const QVariant& value);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_FORM_BOOL_H_
