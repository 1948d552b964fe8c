#include <QDBusConnection>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <optional>

#include "app/command_line.h"
#include "platform/kit/log.h"
#include "platform/kit/qt_messages.h"
#include "app/crash/cocoa_app_delegate.h"
#include "app/crash/lumo_application.h"
#include "app/crash/lumo_manager.h"
#include "app/delegate/launch_request.h"
#include "app/delegate/runtime_folder.h"
#include "app/delegate/scripting_client.h"
#include "app/delegate/vx_app_delegate.h"
#include "app/delegate/window_program.h"
#include "app/shell/shell_services.h"
#include "app/export_formats.h"
#include "export/vx_export.h"
#include "app/report_command.h"
#include "export/vx_report.h"
#include "inspector/rates/vx_exchange_rate.h"
#include "foundation/app_info.h"
#include "import/html/html_rendering_setup.h"
#include "import/commands/scripting_commands.h"
#include "import/sample/sample_library_menu.h"
#include "import/pasteboard/pasteboard_reader.h"
#include "import/commands/scan_command.h"
#include "import/menu/import_file_menu.h"
#include "import/commands/watch_command.h"
#include "inspector/detail/vx_pdf_detail_view_controller.h"
#include "library/library_sync_engine.h"
#include "library/window/library_window_app.h"
#include "platform/kit/user_defaults.h"
#include "settings/setup_defaults.h"
#include "settings/tokens/template_transformers.h"
#include "window/list/vx_document_list_view_controller.h"
#include "window/main_view_controller.h"

int main(int argc, char** argv) {
  // Before anything asks Qt for its runtime folder.
  qd::provideRuntimeFolder();
  // A command run from a shell says only warnings and errors on stderr; the log file keeps the
  // rest, and --verbose shows it.
  if (argc > 1) {
    qd::LumoLog::shared().setStderrLevel(qd::wantsVerboseOutput(argc, argv) ? qd::kLogTrace : qd::kLogWarning);
    qd::logQtMessages();
  }
  // The scripting commands run from shells and scripts, where there may be no display.
  const QStringList first = argc > 1 ? QStringList{QString::fromLocal8Bit(argv[1])} : QStringList{};
  const bool scripting = argc > 1 && (qd::parseScriptingCommand(first).has_value() || qd::isWatchCommand(first) ||
                                      qd::isScanCommand(first));
  // So does the reminder command, run by the user's own timer.
  const bool remind = argc > 1 && qstrcmp(argv[1], "--remind") == 0;
  const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
  if ((scripting || remind || report || qd::opensNoWindow(argc, argv)) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!scripting && !remind && !report) {
    if (std::optional<QString> refusal = qd::refusalWithoutDisplay(argc, argv)) {
      std::fprintf(stderr, "%s\n", qPrintable(*refusal));
      return 1;
    }
  }
  qd::prepareHTMLRendering();
  qd::LumoApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral(QUILLDESK_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quilldesk.Quilldesk"));
  app.setProperty("build", QStringLiteral(QUILLDESK_BUILD));
  qd::VXAppDelegate::initialize(qd::UserDefaults::standard(), QStringLiteral(QUILLDESK_VERSION));
  qd::installLibrarySyncEngine();
  // Before any command or window, so every reader of a preference sees its registered value.
  qd::setupDefaults();
  qd::registerTemplateTransformers();
  qd::installExportFormats();
  qd::VXExport::registerWithLibraries();
  qd::VXExchangeRate::registerWithLibraries();
  qd::installReport();
  qd::installSampleLibraryCommand();
  qd::installPasteboardReader();
  qd::VXMainViewController::install();
  qd::VXDocumentListViewController::install();
  qd::VXPDFDetailViewController::install();
  // Without arguments, or with items to open, the program is the window application (or hands
  // them to the one that runs).
  const QStringList arguments = app.arguments().mid(1);
  if (std::optional<qd::LaunchRequest> launch = qd::parseLaunchRequest(arguments, QDir::currentPath())) {
    qd::installImportFileMenu();
    return qd::runWindowProgram(*launch);
  }
  {
    QTextStream out(stdout), err(stderr);
    if (std::optional<int> code = qd::forwardScriptingCommand(QDBusConnection::sessionBus(), arguments, out, err))
      return *code;
  }
  if (std::optional<int> code = qd::runReportCommandLine(app.arguments().mid(1))) return *code;
  if (std::optional<int> code = qd::runScriptingCommandLine(app.arguments().mid(1))) return *code;
  if (std::optional<int> code = qd::runWatchCommandLine(app.arguments().mid(1))) return *code;
  if (std::optional<int> code = qd::runScanCommandLine(app.arguments().mid(1))) return *code;
  return qd::runCommandLine(app);
}
