// VXTextField: the one-line text field of the forms, and VXTextEditorField, its multi-line kin.
//
// A text field tells its responder delegate when it gains and loses the focus. When editing
// ends (the focus leaves, or Return is pressed) it brings the text into its display form with
// its value transformer: the shown text becomes the forward value of the reverse value of what
// was typed, so a typed "1234,5" shows as "1,234.50" before the value reaches the model. The
// transformer comes from the form key "valueTransformer" (a transformer's class name) or from
// code; a field without one, or with one that reads nothing back, keeps its text as typed.
// Main thread only.

#ifndef QUILLDESK_UIKIT_VX_TEXT_FIELD_H_
#define QUILLDESK_UIKIT_VX_TEXT_FIELD_H_

#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

#include "uikit/vx_text_field_delegate.h"

namespace qd {

class VXValueTransformer;

class VXTextField : public QLineEdit {
  Q_OBJECT

 public:
  explicit VXTextField(QWidget* parent = nullptr);
  ~VXTextField() override;

  VXTextFieldDelegate* responderDelegate() const { return responderDelegate_.get(); }
  void setResponderDelegate(VXTextFieldDelegate* delegate) { responderDelegate_.set(delegate); }

  const VXValueTransformer* valueTransformer() const { return transformer_.get(); }
  void setValueTransformer(std::shared_ptr<const VXValueTransformer> transformer);

  // Tells the delegate that the field will become first responder, asks for the focus, tells
  // it that the field did (also when the focus was refused) and answers whether the field now
  // has its window's focus.
  bool becomeFirstResponder();

 public Q_SLOTS:
  void doBecomeFirstResponder(QObject* sender);

 Q_SIGNALS:
  // Editing has ended with the focus leaving; text is the normalised text.
  void didEndEditing(const QString& text);

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void normalizeText();

  ResponderDelegateRef responderDelegate_;
  std::shared_ptr<const VXValueTransformer> transformer_;
  bool becoming_ = false;  // inside becomeFirstResponder, which tells the delegate itself
};

// Multi-line: Return starts a new line instead of ending editing. Tells its responder delegate
// about the focus like VXTextField.
class VXTextEditorField : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit VXTextEditorField(QWidget* parent = nullptr);

  VXTextFieldDelegate* responderDelegate() const { return responderDelegate_.get(); }
  void setResponderDelegate(VXTextFieldDelegate* delegate) { responderDelegate_.set(delegate); }

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  ResponderDelegateRef responderDelegate_;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_TEXT_FIELD_H_
