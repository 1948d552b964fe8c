/*
 * Finds the object that handles a named action and calls its method. nextResponder computes a
 * single step of the chain from the kind of object it is given, targetForAction repeats that step
 * until a handler turns up, and sendAction invokes it. Menu commands carry their action name in a
 * dynamic property, so validation can run the same search without calling anything. No chain is
 * stored: each search follows the widgets and controllers as they stand at that moment.
 */
#include "uikit/responder_chain.h"

#include <QAction>
#include <QApplication>
#include <QMetaMethod>
#include <QPointer>

#include "uikit/vx_view.h"
#include "uikit/vx_view_controller.h"
#include "uikit/vx_window.h"
#include "uikit/vx_window_controller.h"

namespace qd {

namespace {

constexpr char kRoutedActionProperty[] = "_qd_routedAction";

// The QPointer becomes null when the delegate is destroyed, so the chain then ends at the
// application.
QPointer<QObject>& applicationDelegate() {
  static QPointer<QObject> delegate;
  return delegate;
}

// Where the chain goes on from a widget, leaving its own controller aside.
QObject* successorOfWidget(const QWidget* widget) {
  if (!widget->isWindow()) return widget->parentWidget();
  if (const auto* window = qobject_cast<const VXWindow*>(widget)) {
    if (VXWindowController* controller = window->windowController()) return controller;
  }
  return qApp;
}

QByteArray handlerSignature(const QByteArray& action) { return action + "(QObject*)"; }

// Searches the meta-object, inherited methods included; -1 means not handled. Only methods known
// to moc count, and only with the exact parameter list (QObject*).
int handlerIndex(const QObject* object, const QByteArray& action) {
  return object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(handlerSignature(action)));
}

}  // namespace

QObject* nextResponder(const QObject* responder) {
  if (!responder) return nullptr;
  if (const auto* widget = qobject_cast<const QWidget*>(responder)) {
    if (VXViewController* controller = VXViewController::controllerOfView(widget)) return controller;
    return successorOfWidget(widget);
  }
  if (const auto* controller = qobject_cast<const VXViewController*>(responder)) {
    // Without a loaded view the controller has no place in the widget tree, so the chain ends
    // here.
    if (!controller->isViewLoaded()) return nullptr;
    QWidget* view = const_cast<VXViewController*>(controller)->view();
    if (view->isWindow()) return successorOfWidget(view);
    const auto* host = qobject_cast<const VXView*>(view->parentWidget());
    // Continues behind the host: with a view in host H inside panel P, the controller's successor
    // is P, not H.
    if (host && host->viewController() == controller) return successorOfWidget(host);
    return view->parentWidget();
  }
  if (qobject_cast<const VXWindowController*>(responder)) return qApp;
  if (responder == qApp) return applicationDelegate();
  return nullptr;
}

QObject* firstResponder() {
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  if (QWidget* window = QApplication::activeWindow()) return window;
  return qApp;
}

QObject* targetForAction(const QByteArray& action, QObject* start) {
  for (QObject* at = start ? start : firstResponder(); at; at = nextResponder(at)) {
    if (handlerIndex(at, action) >= 0) return at;
  }
  return nullptr;
}

bool sendAction(const QByteArray& action, QObject* sender, QObject* start) {
  QObject* target = targetForAction(action, start);
  if (!target) return false;
  const QMetaMethod handler = target->metaObject()->method(handlerIndex(target, action));
  // Runs the handler before returning, so the sender only has to live as long as this call.
  return handler.invoke(target, Qt::DirectConnection, Q_ARG(QObject*, sender));
}

void setApplicationDelegate(QObject* delegate) { applicationDelegate() = delegate; }

void routeThroughResponderChain(QAction* command, const QByteArray& action) {
  command->setProperty(kRoutedActionProperty, action);
  // The first responder is looked up when the command is triggered, not here. Call this once per
  // command, as each call adds another connection.
  QObject::connect(command, &QAction::triggered, command, [command, action] { sendAction(action, command); });
}

void validateRoutedCommand(QAction* command) {
  const QByteArray action = command->property(kRoutedActionProperty).toByteArray();
  if (!action.isEmpty()) command->setEnabled(targetForAction(action) != nullptr);
}

}  // namespace qd
