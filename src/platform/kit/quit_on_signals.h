// Ends the Qt event loop when the process gets SIGTERM or SIGINT, so a headless run closes
// its library (saving it and ending its imports) instead of dying in the middle.
//
// Main thread, once the application exists. The handler only writes to a pipe; the quit
// happens on the main thread.

#ifndef QUILLDESK_PLATFORM_KIT_QUIT_ON_SIGNALS_H_
#define QUILLDESK_PLATFORM_KIT_QUIT_ON_SIGNALS_H_

namespace qd {

// False when the pipe or a handler could not be set up (logged).
bool quitApplicationOnTerminationSignals();

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_QUIT_ON_SIGNALS_H_
