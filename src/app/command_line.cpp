#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include "app/shell/remind_command.h"
#include "import/sample/sample_command.h"
#include "foundation/json.h"
#include "library/vx_ledra_library.h"
#include "window/sidebar_dump.h"
#include "import/module/vx_import.h"
#include "platform/kit/quit_on_signals.h"

namespace qd {

int runCommandLine(QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Keeps a library of business documents."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Opens the library package."),
                                QStringLiteral("package"));
  const QCommandLineOption dumpState(QStringLiteral("dump-state"),
                                     QStringLiteral("Prints the library's currency and document count."));
  const QCommandLineOption dumpSidebar(QStringLiteral("dump-sidebar"),
                                       QStringLiteral("Prints the sidebar's nodes and badges as JSON."));
  const QCommandLineOption quit(QStringLiteral("quit"), QStringLiteral("Closes the library and ends."));
  const QCommandLineOption remind(QStringLiteral("remind"), QStringLiteral("Shows the filing reminder now."));
  parser.addOptions({open, dumpState, dumpSidebar, quit, remind});
  for (const QCommandLineOption& option : sampleCommandOptions()) parser.addOption(option);
  QTextStream err(stderr);
  if (!parser.parse(app.arguments())) {
    err << parser.errorText() << '\n';
    return 2;
  }
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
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
  VXImport::registerWithLibraries();
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
  if (std::optional<DocumentReadError> error =
          library->read(QUrl::fromLocalFile(packagePath + QLatin1Char('/')))) {
    err << "Cannot open " << packagePath << ": " << documentReadErrorName(*error) << " (code "
        << errorCode(*error) << ")\n";
    return 1;
  }
  if (parser.isSet(dumpState)) {
    // A sync that cannot finish is itself the state to show, then the failure.
    const std::optional<QString> failure = library->waitForCompleteSync(VXLedraLibrary::commandSyncBound());
    library->handleDocumentsCount();
    QTextStream out(stdout);
    out << "currency: " << library->libraryCurrencyCode() << '\n'
        << "documents: " << library->count() << '\n';
    for (const QString& warning : library->syncWarnings()) out << warning << '\n';
    if (failure) {
      out.flush();
      err << *failure << '\n';
      library->close();
      return 1;
    }
  }
  if (parser.isSet(dumpSidebar))
    QTextStream(stdout) << stableJSONString(sidebarDumpValue(sidebarContentWithBadges(*library))) << '\n';
  if (parser.isSet(quit)) {
    library->close();
    return 0;
  }
  // Kept open, the library runs its import queue, so its watched folders import.
  quitApplicationOnTerminationSignals();
  library->duplicatesCache().rebuild(*library->moc());
  if (std::shared_ptr<VXImport> import = VXImport::of(*library)) {
    import->configure();
    import->kickOffImports();
  }
  const int code = app.exec();
  library->saveDocument();
  library->close();
  return code;
}

}  // namespace qd
