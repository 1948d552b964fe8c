/*
 * Decides from the raw arguments whether a window or a display is needed, and runs the commands
 * that open a library without a window. runCommandLine parses the options, turns to the reminder
 * or sample command if asked, and otherwise reads the package given with --open. If a dump is
 * wanted, it waits for the sync and prints the dumps in a fixed order. It then closes the library
 * for --quit, or keeps it open in the event loop so that its imports run until the application
 * quits.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "app/delegate/launch_request.h"
#include "app/shell/remind_command.h"
#include "import/sample/sample_command.h"
#include "foundation/json.h"
#include "library/vx_ledra_library.h"
#include "window/list/list_dump.h"
#include "window/sidebar_dump.h"
#include "window/dashboard/dashboard_dump.h"
#include "import/module/vx_import.h"
#include "platform/kit/quit_on_signals.h"

namespace qd {

namespace {

// Compares whole arguments, upper and lower case apart. The loop starts at 1 because argv[0] is
// the program itself.
bool hasArgument(int argc, char** argv, std::initializer_list<const char*> names) {
  for (int i = 1; i < argc; ++i)
    for (const char* name : names)
      if (qstrcmp(argv[i], name) == 0) return true;
  return false;
}

// The window program: no arguments, items to open or the window's own options, or a
// library kept open (--open without --quit). Everything else is a command that ends.
bool startsWindow(int argc, char** argv) {
  // Tested before --open because --quit turns an opened library into a command that ends: --open
  // PKG --quit gives false here, --open PKG alone reaches the next line and gives true.
  if (hasArgument(argc, argv, {"--help", "-h", "--help-all", "--version", "-v", "--quit"})) return false;
  if (hasArgument(argc, argv, {"--open"})) return true;
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // The remaining arguments open a window only if they parse as a launch request; a mistake does
  // not, so it ends as a command with an error.
  return parseLaunchRequest(arguments, QDir::currentPath()).has_value();
}

}  // namespace

bool opensNoWindow(int argc, char** argv) { return !startsWindow(argc, argv); }

std::optional<QString> refusalWithoutDisplay(int argc, char** argv) {
  // One variable with text in it is enough, and one that is set but empty counts as missing.
  // QT_QPA_PLATFORM counts too, so a platform plugin chosen by hand, such as offscreen, passes
  // without a display server.
  const bool display = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
                       !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  // Commands that open no window are let through even without a display.
  if (display || !startsWindow(argc, argv)) return std::nullopt;
  if (hasArgument(argc, argv, {"--open"}))
    return QStringLiteral("--open without --quit shows the library in a window and needs a display");
  return QStringLiteral("quilldesk shows its window and needs a display; the commands that need none are listed by "
                        "quilldesk --help");
}

bool wantsVerboseOutput(int argc, char** argv) { return hasArgument(argc, argv, {"--verbose"}); }

int runCommandLine(QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Keeps a library of business documents.\n\n"
      "Commands:\n"
      "  quilldesk import [--library PKG] [--type url|path|json|mail|html] VALUE...\n"
      "  quilldesk export [--library PKG] [filters] [--format FORMAT] [--file FILE | --out PATH]\n"
      "  quilldesk report [--library PKG] [filters] --out FILE.pdf\n"
      "  quilldesk watch [--library PKG] FOLDER | --list | --remove FOLDER\n"
      "  quilldesk scan [--library PKG] [--device NAME]\n"
      "Each command explains itself with --help, for example: quilldesk import --help\n\n"
      "Examples:\n"
      "  quilldesk --open ~/Books.quilldesk --dump-state --quit\n"
      "  quilldesk --open ~/Books.quilldesk --dump-list --search ACME --quit"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Opens the library package."),
                                QStringLiteral("package"));
  const QCommandLineOption dumpState(QStringLiteral("dump-state"),
                                     QStringLiteral("Prints the library's currency and document count."));
  const QCommandLineOption dumpSidebar(QStringLiteral("dump-sidebar"),
                                       QStringLiteral("Prints the sidebar's nodes and badges as JSON."));
  const QCommandLineOption dumpList(QStringLiteral("dump-list"),
                                    QStringLiteral("Prints the uids of the node's document list, one a line."));
  // The last argument is the default value, so --dump-list without --node lists the node all.
  const QCommandLineOption node(QStringLiteral("node"), QStringLiteral("The sidebar node of --dump-list (all)."),
                                QStringLiteral("uid"), QStringLiteral("all"));
  const QCommandLineOption search(QStringLiteral("search"), QStringLiteral("The search text of --dump-list."),
                                  QStringLiteral("text"));
  const QCommandLineOption dumpDashboard(QStringLiteral("dump-dashboard"),
                                         QStringLiteral("Prints the dashboard's figures of all documents as JSON."));
  const QCommandLineOption dumpVat(QStringLiteral("dump-vat"),
                                   QStringLiteral("Prints the VAT hand-off of all documents as a property list."));
  const QCommandLineOption quit(QStringLiteral("quit"), QStringLiteral("Closes the library and ends."));
  const QCommandLineOption remind(QStringLiteral("remind"), QStringLiteral("Shows the filing reminder now."));
  const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Shows the whole log on stderr."));
  parser.addOptions({open, dumpState, dumpSidebar, quit, remind, verbose});
  parser.addOptions({dumpDashboard, dumpVat});
  parser.addOptions({dumpList, node, search});
  for (const QCommandLineOption& option : sampleCommandOptions()) parser.addOption(option);
  QTextStream err(stderr);
  // parse() reports a mistake to the caller where process() would end the program itself, so the
  // exit code can be 2 here. In return, help and version have to be handled by hand below.
  if (!parser.parse(app.arguments())) {
    err << parser.errorText() << '\n';
    return 2;
  }
  // showHelp and showVersion end the process and do not return, so nothing after them runs for
  // these options.
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) parser.showHelp(0);
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
  // The reminder and the sample library come before the check for --open because they work without
  // a package.
  if (parser.isSet(remind)) return runRemindCommand();
  if (wantsSampleLibrary(parser)) {
    QTextStream out(stdout);
    return runSampleCommand(parser, out, err);
  }
  if (!parser.isSet(open)) {
    err << "Nothing to do: give --open PACKAGE.\n";
    return 2;
  }

  const QString packagePath = QFileInfo(parser.value(open)).absoluteFilePath();
  // A library package is a directory, so a plain file is turned down here before any reading
  // starts.
  if (!QFileInfo(packagePath).isDir()) {
    err << "no library at " << parser.value(open) << '\n';
    return 1;
  }
  VXImport::registerWithLibraries();
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
  // The trailing slash makes this a directory URL: a relative name resolved against it lands
  // inside the package, not beside it.
  if (std::optional<DocumentReadError> error =
          library->read(QUrl::fromLocalFile(packagePath + QLatin1Char('/')))) {
    err << "Cannot open " << packagePath << ": " << documentReadErrorReason(*error) << " ("
        << documentReadErrorName(*error) << ", code " << errorCode(*error) << ")\n";
    return 1;
  }
  // Every dump shows the library as its window would after loading: synced, with the library's
  // currency in force (before, amounts in it are not the default currency and count as none).
  const bool dumps = parser.isSet(dumpState) || parser.isSet(dumpSidebar) || parser.isSet(dumpList) ||
                     parser.isSet(dumpDashboard) || parser.isSet(dumpVat);
  // Only a dump waits for the sync. A plain --open PKG --quit leaves failure empty and ends with 0
  // once the package could be read.
  const std::optional<QString> failure =
      dumps ? library->waitForCompleteSync(VXLedraLibrary::commandSyncBound()) : std::nullopt;
  if (parser.isSet(dumpState)) {
    // A sync that cannot finish is itself the state to show, then the failure.
    library->handleDocumentsCount();
    QTextStream out(stdout);
    out << "currency: " << library->libraryCurrencyCode() << '\n'
        << "documents: " << library->count() << '\n';
    for (const QString& warning : library->syncWarnings()) out << warning << '\n';
    if (failure) {
      // Flushed so that the figures are out before the failure is written and the library closes.
      out.flush();
      err << *failure << '\n';
      library->close();
      return 1;
    }
  }
  // Reached with a failure only when --dump-state was not given. The other dumps print nothing
  // then, so a half-synced library is not mistaken for a complete one.
  if (failure) {
    err << *failure << '\n';
    library->close();
    return 1;
  }
  // The temporary stream writes its buffer out at the end of the statement, so this dump is on
  // stdout before the next one starts. The order is that of the code, whatever the order of the
  // options.
  if (parser.isSet(dumpSidebar))
    QTextStream(stdout) << stableJSONString(sidebarDumpValue(sidebarContentWithBadges(*library))) << '\n';
  if (parser.isSet(dumpList)) {
    QString error;
    // Set before the uids are asked for, so that the search is in place when the list is built;
    // without --search the library's search text is left untouched.
    if (parser.isSet(search)) library->setSearchString(Value(parser.value(search)));
    const std::optional<QStringList> uids = documentListUids(*library, parser.value(node), &error);
    if (!uids) {
      err << "Cannot list " << parser.value(node) << ": " << error << '\n';
      library->close();
      return 1;
    }
    QTextStream out(stdout);
    for (const QString& uid : *uids) out << uid << '\n';
  }
  if (parser.isSet(dumpDashboard)) QTextStream(stdout) << dashboardDumpJSON(*library) << '\n';
  if (parser.isSet(dumpVat)) QTextStream(stdout) << vatDumpPropertyList(*library);
  if (parser.isSet(quit)) {
    library->close();
    return 0;
  }
  // Kept open, the library runs its import queue, so its watched folders import.
  quitApplicationOnTerminationSignals();
  // Rebuilt before the first import is kicked off below, so the cache is already filled when
  // imports begin.
  library->duplicatesCache().rebuild(*library->moc());
  if (std::shared_ptr<VXImport> import = VXImport::of(*library)) {
    import->configure();
    import->kickOffImports();
  }
  // Blocks until the application quits, for example on a termination signal. The library is then
  // saved before it is closed, and the event loop's code becomes the exit code.
  const int code = app.exec();
  library->saveDocument();
  library->close();
  return code;
}

}  // namespace qd
