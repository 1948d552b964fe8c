#include <QApplication>

#include <optional>

#include "app/command_line.h"
#include "foundation/app_info.h"
#include "import/commands/scripting_commands.h"
#include "library/library_sync_engine.h"
#include "library/window/library_window_app.h"
#include "window/main_view_controller.h"

int main(int argc, char** argv) {
  // The scripting commands run from shells and scripts, where there may be no display.
  const bool scripting = argc > 1 && qd::parseScriptingCommand({QString::fromLocal8Bit(argv[1])}).has_value();
  if (scripting && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral(QUILLDESK_VERSION));
  qd::installLibrarySyncEngine();
  qd::VXMainViewController::install();
  // Without arguments the application starts on the default library in its window.
  if (argc <= 1) return qd::runLibraryWindowApp();
  if (std::optional<int> code = qd::runScriptingCommandLine(app.arguments().mid(1))) return *code;
  return qd::runCommandLine(app);
}
