#include "uikit/extension_view.h"

#include <QResizeEvent>

#include "uikit/autoresizing.h"
#include "uikit/localize.h"
#include "uikit/view_geometry.h"
#include "uikit/vx_view_controller.h"

namespace qd {

ExtensionView::ExtensionView(QWidget* parent) : QWidget(parent), laidOutSize_(size()) {}

ExtensionView::~ExtensionView() {
  // A plain view kept aside has no parent to delete it.
  if (containerView_ && !containerView_->parent()) delete containerView_;
}

void ExtensionView::setContainerViewController(VXViewController* controller) {
  containerViewController_ = controller;
  if (controller) show(controller->view());
}

void ExtensionView::setContainerView(QWidget* view) {
  QPointer<QWidget> previous = containerView_;
  containerView_ = view;
  if (view) show(view);
  if (previous && previous != view && !previous->parent()) delete previous;
}

void ExtensionView::show(QWidget* hosted) {
  QWidget* windowWidget = window();
  if (windowWidget != this) {
    // The window's content takes the hosted view's size; its top-left corner stays.
    const QRect frame = windowWidget->geometry();
    windowWidget->setGeometry(QRect(frame.topLeft(), hosted->size()));
  }
  removeContent();
  hosted->setParent(this);
  hosted->setGeometry(rect());
  laidOutSize_ = size();
  setAutoresizingMask(hosted, kWidthSizable | kHeightSizable);
  localize(hosted);
  hosted->show();
}

void ExtensionView::removeContent() {
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The plain view that the property holds stays alive, aside; controller views belong to
    // their controllers; anything else goes.
    if (child == containerView_.data() || VXViewController::controllerOfView(child)) {
      child->hide();
      child->setParent(nullptr);
    } else {
      delete child;
    }
  }
}

void ExtensionView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  autoresizeChildren(this, laidOutSize_);
  laidOutSize_ = size();
}

}  // namespace qd
