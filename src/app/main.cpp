#include <optional>

#include "app/command_line.h"
#include "app/crash/cocoa_app_delegate.h"
#include "app/crash/lumo_application.h"
#include "app/crash/lumo_manager.h"
#include "foundation/app_info.h"
#include "import/commands/scan_command.h"
#include "import/commands/scripting_commands.h"
#include "import/menu/import_file_menu.h"
#include "import/commands/watch_command.h"
#include "library/library_sync_engine.h"
#include "library/window/library_window_app.h"
#include "settings/setup_defaults.h"
#include "settings/tokens/template_transformers.h"

namespace {

// The window application reports its crashes; headless commands keep nothing of the kind.
int runWindowApp() {
  qd::LumoManager& manager = qd::LumoManager::shared();
  qd::CocoaAppDelegate delegate(manager);
  qd::installImportFileMenu();
  delegate.configureCrashReporting();
  const int code = qd::runLibraryWindowApp();
  manager.markCleanExit();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // The scripting commands run from shells and scripts, where there may be no display.
  const QStringList first = argc > 1 ? QStringList{QString::fromLocal8Bit(argv[1])} : QStringList{};
  const bool scripting = argc > 1 && (qd::parseScriptingCommand(first).has_value() || qd::isWatchCommand(first) ||
                                      qd::isScanCommand(first));
  if (scripting && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qd::LumoApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral(QUILLDESK_VERSION));
  qd::installLibrarySyncEngine();
  // Before any command or window, so every reader of a preference sees its registered value.
  qd::setupDefaults();
  qd::registerTemplateTransformers();
  // Without arguments the application starts on the default library in its window.
  if (argc <= 1) return runWindowApp();
  if (std::optional<int> code = qd::runScriptingCommandLine(app.arguments().mid(1))) return *code;
  if (std::optional<int> code = qd::runWatchCommandLine(app.arguments().mid(1))) return *code;
  if (std::optional<int> code = qd::runScanCommandLine(app.arguments().mid(1))) return *code;
  return qd::runCommandLine(app);
}
