// `quilldesk --remind`: shows the filing reminder now, for users whose own timer (cron, a
// systemd timer) reminds them while the program is closed.

#ifndef QUILLDESK_APP_SHELL_REMIND_COMMAND_H_
#define QUILLDESK_APP_SHELL_REMIND_COMMAND_H_

namespace qd {

// 0 once the notification server took the reminder; 1, with a message on stderr, when no
// server answered (within the notifier's call timeout). Runs the event loop until then.
int runRemindCommand();

}  // namespace qd

#endif  // QUILLDESK_APP_SHELL_REMIND_COMMAND_H_
