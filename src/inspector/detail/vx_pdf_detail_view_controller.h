// VXPDFDetailViewController: the detail area of one document, shown when exactly one document
// is selected in the list: the viewer of its PDF on the left and the inspector on the right,
// in a collapsible split view, with a footer below that is hidden while the document is busy
// (an import works on it) or the inspector is collapsed. It hands the document to both sides
// and is where they meet: hovering a found value tints the field a click would change, and
// the click assigns the value (DetailOverlayHover). Files dropped on the viewer are imported
// into the shown document. Main thread only.

#ifndef QUILLDESK_INSPECTOR_DETAIL_VX_PDF_DETAIL_VIEW_CONTROLLER_H_
#define QUILLDESK_INSPECTOR_DETAIL_VX_PDF_DETAIL_VIEW_CONTROLLER_H_

#include "foundation/interface_notifications.h"
#include "inspector/binding/document_observer.h"
#include "inspector/detail/detail_overlay_hover.h"
#include "model/document_schema.h"
#include "uikit/vx_view_controller.h"

#include <memory>

class QMimeData;

namespace Ui {
class VXPDFDetailViewController;
}

namespace qd {

class VXInfoViewController;
class VXPDFController;
class VXPDFDropTargetView;
class VXSplitViewCollapsable;

class VXPDFDetailViewController : public VXViewController {
  Q_OBJECT

 public:
  explicit VXPDFDetailViewController(QObject* parent = nullptr);
  ~VXPDFDetailViewController() override;

  const std::shared_ptr<DocumentSchema>& document() const { return document_; }
  // Nothing for the document already shown: no reload, no scrolling. Otherwise both sides
  // get the new document and the viewer starts at the top of its first page.
  void setDocument(std::shared_ptr<DocumentSchema> document);

  VXPDFController* pdfController();
  VXInfoViewController* infoController();
  DetailOverlayHover* overlayHover() { return &hover_; }
  VXSplitViewCollapsable* splitView();
  QWidget* footer();
  // The drop area around the viewer.
  VXPDFDropTargetView* dropImage();
  // The shown document is busy, or the inspector is collapsed.
  bool isFooterHidden() const;

  // Files and data dropped on the viewer: imported into the shown document. True when
  // something was taken.
  bool performDragOperation(const QMimeData& data);

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void addObservers();
  void handleTextFieldActivation(const Notification& notification, bool active);
  void handleFlagsChanged();
  void updateFooter();

  std::unique_ptr<Ui::VXPDFDetailViewController> ui_;
  std::unique_ptr<VXPDFController> pdfController_;
  std::unique_ptr<VXInfoViewController> infoController_;
  DetailOverlayHover hover_;
  std::shared_ptr<DocumentSchema> document_;
  NotificationObservers observers_;
  DocumentObserver busyObserver_{[this] { updateFooter(); }};
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_DETAIL_VX_PDF_DETAIL_VIEW_CONTROLLER_H_
