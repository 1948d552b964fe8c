// VXIBANTextField and VXIBANComboBox: IBAN inputs that refuse a non-empty value that is no
// valid IBAN (the import's IBAN check): the value is not accepted, no editingFinished reaches
// a binding, and the field keeps the focus until the user corrects or empties it. An empty
// value is always accepted. The placeholder shown when editing began comes back when it ends,
// whatever was set meanwhile. Main thread only.

#ifndef QUILLDESK_INSPECTOR_FIELDS_VX_IBAN_FIELDS_H_
#define QUILLDESK_INSPECTOR_FIELDS_VX_IBAN_FIELDS_H_

#include "uikit/vx_text_field.h"

#include <QComboBox>
#include <QValidator>

namespace qd {

// Acceptable for an empty text or a valid IBAN; anything else may still be on its way to one.
class IbanValidator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

class VXIBANTextField : public VXTextField {
  Q_OBJECT

 public:
  explicit VXIBANTextField(QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QString placeholder_;
};

class VXIBANComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit VXIBANComboBox(QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QString placeholder_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_FIELDS_VX_IBAN_FIELDS_H_
