#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <memory>

#include "app/command_line.h"
#include "foundation/app_info.h"
#include "import/commands/scripting_commands.h"
#include "library/library_sync_engine.h"

int main(int argc, char** argv) {
  // Without arguments the program only names itself; opening a library needs the full
  // application (its window comes later).
  if (argc <= 1) {
    QCoreApplication app(argc, argv);
    qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral(QUILLDESK_VERSION));
    QTextStream(stdout) << qd::appName() << ' ' << qd::appVersion() << '\n';
    return 0;
  }
  // The scripting commands run from shells and scripts, where there may be no display.
  const bool scripting = qd::parseScriptingCommand({QString::fromLocal8Bit(argv[1])}).has_value();
  if (scripting && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral(QUILLDESK_VERSION));
  qd::installLibrarySyncEngine();
  if (std::optional<int> code = qd::runScriptingCommandLine(app.arguments().mid(1))) return *code;
  return qd::runCommandLine(app);
}
