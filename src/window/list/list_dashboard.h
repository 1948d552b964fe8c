// The dashboard in the document list's detail area: given the list's array controller as
// represented object, it shows that controller's current documents (the selection, else every
// listed document) under the title of the node shown. Main thread only.

#ifndef QUILLDESK_WINDOW_LIST_LIST_DASHBOARD_H_
#define QUILLDESK_WINDOW_LIST_LIST_DASHBOARD_H_

#include "window/dashboard/vx_dashboard_view_controller.h"

namespace qd {

class ListDashboardViewController : public VXDashboardViewController {
  Q_OBJECT

 public:
  using VXDashboardViewController::VXDashboardViewController;

  // A VXDocumentListArrayController*, or nothing.
  void setRepresentedObject(const QVariant& object) override;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_LIST_DASHBOARD_H_
