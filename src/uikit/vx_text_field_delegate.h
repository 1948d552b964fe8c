// VXTextFieldDelegate: what the text fields tell an outside object about their focus, and the
// weak reference by which they hold it. Every operation is optional (does nothing by default).

#ifndef QUILLDESK_UIKIT_VX_TEXT_FIELD_DELEGATE_H_
#define QUILLDESK_UIKIT_VX_TEXT_FIELD_DELEGATE_H_

#include <QObject>
#include <QPointer>

class QWidget;

namespace qd {

class VXTextFieldDelegate {
 public:
  virtual ~VXTextFieldDelegate() = default;
  virtual void textFieldWillBecomeFirstResponder(QWidget* field) {}
  virtual void textFieldDidBecomeFirstResponder(QWidget* field) {}
  virtual void textFieldWillResignFirstResponder(QWidget* field) {}
  virtual void textFieldDidResignFirstResponder(QWidget* field) {}
};

// A delegate that is a QObject counts as gone once it is destroyed.
class ResponderDelegateRef {
 public:
  VXTextFieldDelegate* get() const { return isObject_ && !object_ ? nullptr : delegate_; }
  void set(VXTextFieldDelegate* delegate) {
    delegate_ = delegate;
    object_ = dynamic_cast<QObject*>(delegate);
    isObject_ = object_ != nullptr;
  }
  // Calls the operation on the delegate, if there is one.
  template <typename Operation>
  void tell(Operation operation, QWidget* field) const {
    if (VXTextFieldDelegate* delegate = get()) (delegate->*operation)(field);
  }

 private:
  VXTextFieldDelegate* delegate_ = nullptr;
  QPointer<QObject> object_;
  bool isObject_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_TEXT_FIELD_DELEGATE_H_
