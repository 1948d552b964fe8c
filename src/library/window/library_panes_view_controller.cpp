#include "library/window/library_panes_view_controller.h"

#include "uikit/vx_split_view.h"
#include "uikit/vx_view.h"

namespace qd {

namespace {

VXView* pane(const char* name, const char* colour, QWidget* parent) {
  auto* view = new VXView(parent);
  view->setObjectName(QLatin1String(name));
  view->setBackgroundColor(VXView::colorFromHexString(QLatin1String(colour), 1));
  return view;
}

// Places the divider once both panes are there: the left one starts at width.
VXSplitView* placed(VXSplitView* view, double width) {
  view->setDividerPosition(width);
  return view;
}

}  // namespace

QWidget* LibraryPanesViewController::loadView() {
  auto* root = new VXSplitView;
  root->setProperty("minLeft", 150);
  pane("sidebar", "#f2f1f6", root);
  auto* rest = new VXSplitView(root);
  rest->setProperty("minLeft", 240);
  pane("documentList", "#ffffff", rest);
  auto* right = new VXSplitView(rest);
  right->setProperty("fixRight", true);  // the inspector keeps its width as the window grows
  right->setProperty("minRight", 240);
  pane("viewer", "#d9d9d9", right);
  pane("inspector", "#f7f7f7", right);
  // Each split divides what its parent gave it, so the outer one goes first.
  root->resize(1100, 650);
  placed(root, 200);
  placed(rest, 360);
  placed(right, 260);
  return root;
}

}  // namespace qd
