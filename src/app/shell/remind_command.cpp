/*
 * Sends one reminder through the shared notifier and keeps a local event loop running until the
 * callback turns the outcome into the exit code.
 */
#include "app/shell/remind_command.h"

#include <QEventLoop>
#include <QTextStream>

#include "app/shell/reminders.h"
#include "platform/kit/notifier.h"

namespace qd {

int runRemindCommand() {
  QEventLoop loop;
  Reminders::showReminder(Notifier::shared(), [&loop](bool shown) { loop.exit(shown ? 0 : 1); });
  const int code = loop.exec();
  if (code != 0) QTextStream(stderr) << "No notification server took the reminder.\n";
  return code;
}

}  // namespace qd
