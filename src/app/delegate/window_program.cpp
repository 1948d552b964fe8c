#include "app/delegate/window_program.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include "app/crash/lumo_manager.h"
#include "app/delegate/application_service.h"
#include "app/delegate/scripting_service.h"
#include "app/delegate/single_instance.h"
#include "app/delegate/vx_app_delegate.h"
#include "app/shell/remind_command.h"
#include "import/commands/headless_library.h"

namespace qd {

int runWindowProgram(const LaunchRequest& request) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  QTextStream err(stderr);
  if (isApplicationNameOwned(bus)) return forwardLaunchRequest(bus, request, err);
  // Without a running instance the reminder is the one-shot a user's timer runs.
  if (request.remind) return runRemindCommand();

  LumoManager& manager = LumoManager::shared();
  VXAppDelegate delegate(manager);
  delegate.configureCrashReporting();
  ApplicationService application(delegate);
  ScriptingService scripting([&delegate] { return delegate.currentLibrary(); });
  // The objects first: whoever sees the name can call them at once.
  if (bus.isConnected()) {
    application.registerOn(bus);
    scripting.registerOn(bus);
  }
  switch (claimApplicationName(bus)) {
    case InstanceRole::other: {
      // Another launch won the name in the meantime.
      const int code = forwardLaunchRequest(bus, request, err);
      manager.markCleanExit();
      return code;
    }
    case InstanceRole::owner:
    case InstanceRole::alone:
      break;
  }
  HeadlessLibrary::serveOpenLibrary([&delegate] { return delegate.currentLibrary(); });
  // The library's window closes and opens again when its local copy is rebuilt; the
  // delegate ends the program when the user closes it.
  QApplication::setQuitOnLastWindowClosed(false);
  if (!request.items.isEmpty()) delegate.openItems(request.items, request.activate);
  QTimer::singleShot(0, &delegate, [&delegate, &request] { 
    delegate.applicationDidFinishLaunching(request.openPanel, request.activate);
  });
  const int code = QApplication::exec();
  HeadlessLibrary::serveOpenLibrary(nullptr);
  manager.markCleanExit();
  return code;
}

}  // namespace qd
