// LumoCrashLogHandler: the logger's lines as the crash reporter's breadcrumbs. Errors,
// warnings and info lines become breadcrumbs of category "log" (the last 100 are kept); an
// error also becomes an error event. Debug and trace lines add nothing.

#ifndef QUILLDESK_APP_CRASH_LUMO_CRASH_LOG_HANDLER_H_
#define QUILLDESK_APP_CRASH_LUMO_CRASH_LOG_HANDLER_H_

#include "app/crash/crash_reporter.h"
#include "platform/kit/log.h"

namespace qd {

class LumoCrashLogHandler {
 public:
  // The reporter must outlive the handler's registration.
  explicit LumoCrashLogHandler(CrashReporter& reporter) : reporter_(&reporter) {}
  void operator()(const LogLine& line) const;

 private:
  CrashReporter* reporter_;
};

}  // namespace qd

#endif  // QUILLDESK_APP_CRASH_LUMO_CRASH_LOG_HANDLER_H_
