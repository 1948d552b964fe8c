// The responder chain: where menu commands go.
//
// A command is an action name. It travels from the first responder (the focus widget of the
// active window, else that window, else the application) along the chain until an object
// handles it:
//   a widget            -> its view controller, if it is one's view; else its parent widget
//   a window            -> its window controller (VXWindow), else the application
//   a view controller   -> the parent of its view; when a VXView hosts it, the host's parent
//                          (the host itself is left out)
//   a window controller -> the application
//   the application     -> the application delegate, if one is set
// An object handles the action `name` when it has a slot or invokable method `name(QObject*)`;
// the sender is passed. Main thread only.

#ifndef QUILLDESK_UIKIT_RESPONDER_CHAIN_H_
#define QUILLDESK_UIKIT_RESPONDER_CHAIN_H_

#include <QByteArray>

class QAction;
class QObject;

namespace qd {

QObject* nextResponder(const QObject* responder);

// The focus widget of the active window, else the active window, else the application.
QObject* firstResponder();

// The first object along the chain from start (the first responder when nullptr) that handles
// action; nullptr when none does.
QObject* targetForAction(const QByteArray& action, QObject* start = nullptr);

// Calls the target's handler with sender; false when no object along the chain handles action.
bool sendAction(const QByteArray& action, QObject* sender, QObject* start = nullptr);

// Ends the chain after the application (the application delegate); nullptr removes it.
void setApplicationDelegate(QObject* delegate);

// Makes a menu command travel the chain: triggering it sends action from the first responder.
// validateRoutedCommand enables it exactly while some object handles the action; VXMenu does
// so for its commands before it shows.
void routeThroughResponderChain(QAction* command, const QByteArray& action);
void validateRoutedCommand(QAction* command);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_RESPONDER_CHAIN_H_
