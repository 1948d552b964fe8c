#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include "import/module/vx_import.h"
#include "library/vx_ledra_library.h"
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
  const QCommandLineOption quit(QStringLiteral("quit"), QStringLiteral("Closes the library and ends."));
  parser.addOptions({open, dumpState, quit});
  QTextStream err(stderr);
  if (!parser.parse(app.arguments())) {
    err << parser.errorText() << '\n';
    return 2;
  }
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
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
    library->handleDocumentsCount();
    QTextStream out(stdout);
    out << "currency: " << library->libraryCurrencyCode() << '\n'
        << "documents: " << library->count() << '\n';
  }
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
