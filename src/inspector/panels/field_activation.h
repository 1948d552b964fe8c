// What the info panels tell the detail area about the field being edited: they are the
// responder delegate of their value fields and post NOTIFICATION_didActivateTextField and
// NOTIFICATION_didDeactivateTextField with the field as sender and its form key path
// ("vxKeyPath", "-" for none) under "keyPath", so a click on a found value can go to the
// field being edited (a tax field switches the click to the tax). Main thread only.

#ifndef QUILLDESK_INSPECTOR_PANELS_FIELD_ACTIVATION_H_
#define QUILLDESK_INSPECTOR_PANELS_FIELD_ACTIVATION_H_

#include "uikit/vx_text_field_delegate.h"

#include <QString>

namespace qd {

inline const QString kActivatedKeyPathKey = QStringLiteral("keyPath");

class FieldActivationPoster : public VXTextFieldDelegate {
 public:
  void textFieldDidBecomeFirstResponder(QWidget* field) override;
  void textFieldWillResignFirstResponder(QWidget* field) override;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_FIELD_ACTIVATION_H_
