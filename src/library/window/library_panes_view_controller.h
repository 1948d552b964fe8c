// The main view of a library window until the main window brings its own: the sidebar, the
// document list, the viewer and the inspector side by side, empty. Main thread only.

#ifndef QUILLDESK_LIBRARY_WINDOW_LIBRARY_PANES_VIEW_CONTROLLER_H_
#define QUILLDESK_LIBRARY_WINDOW_LIBRARY_PANES_VIEW_CONTROLLER_H_

#include "uikit/vx_view_controller.h"

namespace qd {

class LibraryPanesViewController : public VXViewController {
  Q_OBJECT

 public:
  using VXViewController::VXViewController;

 protected:
  QWidget* loadView() override;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_LIBRARY_PANES_VIEW_CONTROLLER_H_
