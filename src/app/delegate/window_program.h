// The window program's run: as the one instance, or, when another process already owns
// the application's bus name, as a short-lived launch that hands its request over.
//
// Main thread, with the application object made.

#ifndef QUILLDESK_APP_DELEGATE_WINDOW_PROGRAM_H_
#define QUILLDESK_APP_DELEGATE_WINDOW_PROGRAM_H_

#include "app/delegate/launch_request.h"

namespace qd {

// The program's exit code. The name, version and desktop file name are set before it is
// called; the application defaults are registered by VXAppDelegate::initialize.
int runWindowProgram(const LaunchRequest& request);

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_WINDOW_PROGRAM_H_
