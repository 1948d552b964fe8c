// ExtensionView: a placeholder that shows exactly one hosted view, a view controller's view or
// a plain view.
//
// Assigning the content replaces what the placeholder showed, makes the new view fill the
// placeholder and follow its size, localises it, and resizes the window so that its content
// area takes the size the hosted view was made with, keeping the window's top-left corner.
// Assigning nothing changes nothing on screen. The two properties are independent: setting one
// leaves the other as it is.
//
// The controller is not owned (as with VXView); whoever assigns it keeps it alive while it is
// shown. A plain view is owned by the placeholder from its assignment until another plain view
// replaces it or the placeholder goes; while other content is shown it is kept aside, hidden
// and without a parent. Main thread only.

#ifndef QUILLDESK_UIKIT_EXTENSION_VIEW_H_
#define QUILLDESK_UIKIT_EXTENSION_VIEW_H_

#include <QPointer>
#include <QWidget>
#include <memory>

namespace qd {

class VXViewController;

class ExtensionView : public QWidget {
  Q_OBJECT

 public:
  explicit ExtensionView(QWidget* parent = nullptr);
  ~ExtensionView() override;

  VXViewController* containerViewController() const { return containerViewController_; }
  void setContainerViewController(VXViewController* controller);
  QWidget* containerView() const { return containerView_; }
  void setContainerView(QWidget* view);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void show(QWidget* hosted);
  void removeContent();

  QPointer<VXViewController> containerViewController_;
  QPointer<QWidget> containerView_;
  QSize laidOutSize_;  // the size the hosted view was last placed for
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_EXTENSION_VIEW_H_
