// Ties a control to a property of an object with a change signal, both ways: the control
// shows the property's value, and the user's change writes the property at once. A check
// box or radio button binds a Bool property, a spin box an Int, a line edit a text, a combo
// box an Int (its current index). The binding lives as long as the control.
//
// Main thread only.

#ifndef QUILLDESK_SETTINGS_PROPERTY_BINDING_H_
#define QUILLDESK_SETTINGS_PROPERTY_BINDING_H_

class QObject;
class QWidget;

namespace qd {

// False, with a warning, when the property has no change signal or the control is of
// another kind.
bool bindProperty(QWidget* control, QObject* object, const char* property);

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_PROPERTY_BINDING_H_
