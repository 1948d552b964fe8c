#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include "foundation/json.h"
#include "library/vx_ledra_library.h"
#include "window/sidebar_dump.h"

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
  parser.addOptions({open, dumpState, dumpSidebar, quit});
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
  if (parser.isSet(dumpSidebar))
    QTextStream(stdout) << stableJSONString(sidebarDumpValue(sidebarContentWithBadges(*library))) << '\n';
  if (parser.isSet(quit)) {
    library->close();
    return 0;
  }
  const int code = app.exec();
  library->close();
  return code;
}

}  // namespace qd
