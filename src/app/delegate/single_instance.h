// One window process per user session: it owns the bus name org.quilldesk.Quilldesk. The
// name is claimed without queueing, which the bus grants atomically, so of two launches at
// the same moment exactly one becomes the owner; the other hands its request over and
// ends. Without a session bus every launch runs alone (the store lock still keeps two
// processes from writing one library).
//
// Main thread only.

#ifndef QUILLDESK_APP_DELEGATE_SINGLE_INSTANCE_H_
#define QUILLDESK_APP_DELEGATE_SINGLE_INSTANCE_H_

#include <QDBusConnection>
#include <QString>
#include <QTextStream>

#include "app/delegate/launch_request.h"

namespace qd {

enum class InstanceRole {
  owner,   // this process owns the name: it runs the window
  other,   // another process owns it: hand the request over
  alone,   // no bus (or it refused the name for another reason): run without one
};

// Call after the owner's objects are registered, so no call ever finds the name without them.
InstanceRole claimApplicationName(QDBusConnection bus);
bool isApplicationNameOwned(QDBusConnection bus);

// Hands the request to the owner: Open with the items, else ActivateAction("remind") for
// --remind, else Activate. 0 once it replied, 1 with the message on err when it did not.
int forwardLaunchRequest(QDBusConnection bus, const LaunchRequest& request, QTextStream& err);

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_SINGLE_INSTANCE_H_
