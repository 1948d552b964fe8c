// VXInfoViewController: the inspector, the right-hand column of the detail area of one
// document. It decides which info panels the shown document gets (infoPanelNames), rebuilds
// the stack on NOTIFICATION_shouldUpdateView, on every new document and when the shown
// document's import finished, keeps the keyboard focus on the field of the same tag across a
// change of document, and keeps the confirm button's title in step with the Alt key.
// It observes its notifications only while it shows a document. Main thread only.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_VIEW_CONTROLLER_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_VIEW_CONTROLLER_H_

#include "foundation/interface_notifications.h"
#include "model/document_schema.h"
#include "uikit/vx_view_controller.h"

#include <memory>

class QPushButton;

namespace Ui {
class VXInfoViewController;
}

namespace qd {

class VXViewControllersListedView;

class VXInfoViewController : public VXViewController {
  Q_OBJECT

 public:
  explicit VXInfoViewController(QObject* parent = nullptr);
  ~VXInfoViewController() override;

  const std::shared_ptr<DocumentSchema>& document() const { return document_; }
  // Nothing for the document already shown. Otherwise the panels are rebuilt for the new one,
  // and a focused field with a tag above 0 gets the focus back on the next turn.
  void setDocument(std::shared_ptr<DocumentSchema> document);

  void handleUpdateView();
  void handleUpdateBusy(const Notification& notification);
  void handleFlagsChanged();

  VXViewControllersListedView* listViewController() const;
  QPushButton* confirmButton() const;
  QPushButton* rejectButton() const;

 protected:
  QWidget* loadView() override;

 private:
  int focusedTag();
  void addObservers();

  std::unique_ptr<Ui::VXInfoViewController> ui_;
  std::shared_ptr<DocumentSchema> document_;
  NotificationObservers observers_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_VIEW_CONTROLLER_H_
