// VXViewController: the base of the application's view controllers (main window panes, the
// inspector, export sheets, settings panes).
//
// A controller belongs to the library that was current when it was made and keeps that one
// for its whole life, weakly: a controller made while no library is open has none. It owns its
// view, which it makes on first use (loadView), and in the responder chain it comes right after
// its view. Main thread only.

#ifndef QUILLDESK_UIKIT_VX_VIEW_CONTROLLER_H_
#define QUILLDESK_UIKIT_VX_VIEW_CONTROLLER_H_

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>

#include "uikit/current_library.h"

namespace qd {

class VXViewController : public QObject {
  Q_OBJECT

 public:
  explicit VXViewController(QObject* parent = nullptr);
  // Deletes the view, wherever it is shown.
  ~VXViewController() override;

  // The view, made by loadView() and followed by viewDidLoad() on the first call.
  QWidget* view();
  bool isViewLoaded() const { return !view_.isNull(); }

  QVariant representedObject() const { return representedObject_; }
  virtual void setRepresentedObject(const QVariant& object) { representedObject_ = object; }

  // The library of this controller; nullptr, with the warning "VXViewController.library is
  // nil" in the log, when there was none or it has gone.
  std::shared_ptr<VXLedraLibrary> library() const;

  // The controller whose view widget is, if any.
  static VXViewController* controllerOfView(const QWidget* widget);

 protected:
  // Makes the view; the default is an empty widget. Subclasses build theirs here, usually with
  // a form's setupUi() followed by finishFormLoad().
  virtual QWidget* loadView();
  virtual void viewDidLoad() {}

 private:
  std::weak_ptr<VXLedraLibrary> library_;
  QPointer<QWidget> view_;
  QVariant representedObject_;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_VIEW_CONTROLLER_H_
