/*
 * Makes the view on demand and ties it to its controller: view() calls loadView, stores a link to
 * the controller on the new widget and then runs viewDidLoad; controllerOfView follows that link
 * back.
 */
#include "uikit/vx_view_controller.h"

#include "foundation/logger.h"

namespace qd {

namespace {

// The view's back link to its controller; a dynamic property so that any widget can carry it.
constexpr char kControllerProperty[] = "_qd_viewController";

}  // namespace

VXViewController::VXViewController(QObject* parent) : QObject(parent), library_(currentLibrary()) {}

VXViewController::~VXViewController() { delete view_.data(); }

QWidget* VXViewController::view() {
  if (!view_) {
    view_ = loadView();
    view_->setProperty(kControllerProperty, QVariant::fromValue(QPointer<QObject>(this)));
    // view_ is set by now, so an override that calls view() gets this widget instead of loading
    // another.
    viewDidLoad();
  }
  return view_;
}

QWidget* VXViewController::loadView() { return new QWidget; }

std::shared_ptr<VXLedraLibrary> VXViewController::library() const {
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  if (!library) LumoLogger::log().warn(QStringLiteral("VXViewController.library is nil"));
  return library;
}

VXViewController* VXViewController::controllerOfView(const QWidget* widget) {
  const QVariant link = widget->property(kControllerProperty);
  // The link is weak and gives null once the controller has gone.
  return link.isValid() ? qobject_cast<VXViewController*>(link.value<QPointer<QObject>>().data()) : nullptr;
}

}  // namespace qd
