/*
 * Runs the report command, from its arguments to a finished PDF. runReportCommandLine takes out
 * the report's own options and leaves the rest to the export's parser, so both commands select
 * documents alike. runDocumentFileCommand then calls back into runReport, which lays the options
 * over the library's report settings and settles columns and paper. writeReport does the layout
 * and waits in a local event loop until the file is written. Exit code 2 stands for a bad command
 * line, 1 for a failed run.
 */
#include "app/report_command.h"

#include "app/export_formats.h"
#include "export/report_document.h"
#include "import/commands/scripting_commands.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/private_temp_folder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace qd {

namespace {

// Goes to standard output for --help, and to standard error after the message about a bad command
// line.
const char kReportUsage[] =
    "Usage: quilldesk report [--library PKG] [the filters of export] --out FILE.pdf [--title TEXT]\n"
    "                        [--sum|--no-sum] [--sign|--no-sign] [--landscape|--portrait]\n"
    "                        [--attach none|stored|stamped] [--columns FILE] [--paper NAME]\n"
    "\n"
    "Writes the PDF report of a library's documents, laid out as the report window lays it out.\n"
    "What the options leave open comes from the library's report settings.\n"
    "\n"
    "Options:\n"
    "  --library PKG  an existing library; without it the library used last.\n"
    "  --paid, --confirmed, --mark, --date-type KEY, --from DATE, --to DATE  the documents, as for\n"
    "                 export (see quilldesk export --help).\n"
    "  --out FILE     the PDF to write.\n"
    "  --title TEXT   the report's title.\n"
    "  --sum, --no-sum  with or without the sums row.\n"
    "  --sign, --no-sign  amounts of debits negative, or all positive.\n"
    "  --landscape, --portrait  the orientation of the pages.\n"
    "  --attach WHAT  none, stored (the documents' stored PDFs follow the report) or stamped\n"
    "                 (stamped copies of them follow it).\n"
    "  --columns FILE a saved column list for this run.\n"
    "  --paper NAME   A4, Letter, Legal, A5, ...\n"
    "  --verbose      shows the whole log on standard error.\n"
    "  --help         shows this help.\n"
    "\n"
    "Prints \"N documents reported to FILE\" on standard output. Exit codes: 0 done, 1 failed (said\n"
    "on standard error), 2 a bad command line.\n"
    "\n"
    "Examples:\n"
    "  quilldesk report --from 2024-01-01 --to 2024-03-31 --title \"Quarter 1\" --sum --out q1.pdf\n"
    "  quilldesk report --library ~/Books.quilldesk --paid --attach stored --out paid.pdf\n";

// The report's own options; the rest are the export's filters.
struct ReportOptions {
  // An empty optional means the option was not given and the library's setting stands. That
  // differs from false: --no-sum switches off a sums row the library has switched on.
  std::optional<QString> title;
  std::optional<bool> sum;
  std::optional<bool> sign;
  std::optional<bool> landscape;
  // The parser lets only these three words through, so runReport compares them without a further
  // check.
  std::optional<QString> attach;  // none, stored, stamped
};

std::optional<QPageSize> pageSizeNamed(const QString& name) {
  for (int id = 0; id < QPageSize::LastPageSize; ++id) {
    const QPageSize page(static_cast<QPageSize::PageSizeId>(id));
    // Matches Qt's key or its display name in any case, so "letter" finds Letter. The first match
    // wins.
    if (page.key().compare(name, Qt::CaseInsensitive) == 0 || page.name().compare(name, Qt::CaseInsensitive) == 0)
      return page;
  }
  return std::nullopt;
}

// Without a display there is no busy window to show.
class HeadlessReport : public PrintDocumentDelegate {
 public:
  void presentProgressWindow(PrintDocument&, QProgressDialog&) override {}
};

// Lays the report out and saves it through the print document's queue; the attachments
// are joined after it. The error, when any.
std::optional<QString> writeReport(const ExportDocuments& documents, VXLedraLibrary& library, const ValueArray& columns,
                                   const ReportSettings& settings, const PrintPaper& paper, const QString& target) {
  // Declared before the document, which holds a pointer to it, so that it is destroyed after the
  // document.
  HeadlessReport headless;
  PrintDocument document(&headless);
  document.setSections({makeReportSection(documents, ExportLibrary::of(library), columns, settings, paper,
                                          reportBaseFont())});
  // With attachments the report goes to a temporary file first, since the joined PDF is what ends
  // up at the target. Without them it is written straight to the target.
  const QString reportFile =
      settings.attach ? privateTempFolderFileNameWithSuffix(QStringLiteral("pdf")) : target;
  std::optional<QString> failure;
  QEventLoop loop;
  // A failure only records its message; the loop is left by operationsFinished alone. Both
  // connections are made before writeToFile so that no signal from it is missed.
  QObject::connect(&document, &PrintDocument::operationFailed, [&](const QString& message) { failure = message; });
  QObject::connect(&document, &PrintDocument::operationsFinished, &loop, &QEventLoop::quit);
  document.writeToFile(reportFile);
  loop.exec();
  if (failure) return failure;
  if (!settings.attach) return std::nullopt;
  std::shared_ptr<SettingsSchema> shared = library.settingsSynced();
  // The result is kept rather than returned at once, so the temporary report is removed whether or
  // not the joining worked.
  failure = joinReportAttachments(reportFile, target, documents, settings.attachFormatted, shared.get(), paper.size());
  QFile::remove(reportFile);
  return failure;
}

int runReport(const ExportCommand& command, const ReportOptions& options, VXLedraLibrary& library,
              const ExportDocuments& documents, QTextStream& out, QTextStream& err) {
  std::shared_ptr<LocalSchema> local = library.settingsLocal();
  // Settings build up in layers: the built-in defaults, the library's saved ones if it has local
  // settings, then each option that was given. The changes stay in this copy and are not saved
  // here.
  ReportSettings settings = local ? ReportSettings::load(*local) : ReportSettings();
  if (options.title) settings.title = *options.title;
  if (options.sum) settings.sum = *options.sum;
  if (options.sign) settings.sign = *options.sign;
  if (options.landscape) settings.landscape = *options.landscape;
  if (options.attach) {
    // Two flags carry the three words: none gives false and false, stored gives true and false,
    // stamped gives true and true.
    settings.attach = *options.attach != QLatin1String("none");
    settings.attachFormatted = *options.attach == QLatin1String("stamped");
  }
  // The stored list is the report's own, separate from the one runColumns takes for exports; a
  // --columns file overrides it.
  const std::optional<ValueArray> columns = commandColumns(
      command.columns, local ? local->qyReportColumns() : std::nullopt, ExportLibrary::of(library), err);
  // commandColumns has already said why on err.
  if (!columns) return 1;
  PrintPaper paper = PrintPaper::defaultPaper();
  if (!command.paper.isEmpty()) {
    const std::optional<QPageSize> page = pageSizeNamed(command.paper);
    if (!page) {
      err << "Unknown paper " << command.paper << " (A4, Letter, Legal, A5, ...)\n";
      return 1;
    }
    paper = PrintPaper::fromPageSize(*page);
  }
  // Made absolute so that the closing message names the full path, whatever folder the command was
  // run from.
  const QString target = QFileInfo(command.out).absoluteFilePath();
  if (std::optional<QString> failure = writeReport(documents, library, *columns, settings, paper, target)) {
    err << *failure << '\n';
    return 1;
  }
  out << documents.size() << (documents.size() == 1 ? " document" : " documents") << " reported to " << target << '\n';
  return 0;
}

}  // namespace

// No value means the arguments are not for this command, and the caller can try the next one. Any
// value, 0 included, is a final exit code.
std::optional<int> runReportCommandLine(const QStringList& given) {
  if (given.isEmpty() || given.first() != QLatin1String("report")) return std::nullopt;
  // The loop below expects an option's value in the argument after it, so it walks this list and
  // not the given one.
  const QStringList arguments = withOptionValuesApart(given);
  QTextStream out(stdout);
  QTextStream err(stderr);
  ReportOptions options;
  QStringList rest;
  // Starts at 1 to leave out the word "report", which the export parser is not given either.
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    // Arguments are judged from left to right: a bad --attach value before --help still ends with
    // code 2.
    if (arg == QLatin1String("--help")) {
      out << kReportUsage;
      return 0;
    }
    if (arg == QLatin1String("--title") || arg == QLatin1String("--attach")) {
      if (i + 1 >= arguments.size()) {
        err << arg << " needs a value\n" << kReportUsage;
        return 2;
      }
      // The next argument is taken as it stands and stepped over, so --title --sum makes "--sum"
      // the title and leaves the sums setting alone.
      const QString value = arguments[++i];
      if (arg == QLatin1String("--title")) {
        options.title = value;
      } else if (QStringList{"none", "stored", "stamped"}.contains(value)) {
        options.attach = value;
      } else {
        err << "--attach must be one of none, stored, stamped\n" << kReportUsage;
        return 2;
      }
    } else if (arg == QLatin1String("--sum") || arg == QLatin1String("--no-sum")) {
      // The last one given wins: --sum --no-sum ends as false.
      options.sum = arg == QLatin1String("--sum");
    } else if (arg == QLatin1String("--sign") || arg == QLatin1String("--no-sign")) {
      options.sign = arg == QLatin1String("--sign");
    } else if (arg == QLatin1String("--landscape") || arg == QLatin1String("--portrait")) {
      options.landscape = arg == QLatin1String("--landscape");
    } else if (QStringList{"--format", "--file", "--grouped", "--stamped", "--duplex", "--entity", "--outputs",
                           "--pdf-mode"}
                   .contains(arg)) {
      // These are refused by name here, because otherwise they would reach the export's parser
      // along with the filters.
      err << "Unknown option " << arg << " of the report\n" << kReportUsage;
      return 2;
    } else {
      // Everything else keeps its order, option values included, and is left for
      // parseExportSelection to judge.
      rest << arg;
    }
  }
  const qsizetype outAt = rest.indexOf(QStringLiteral("--out"));
  // Covers a missing --out, one without a value, an empty value and "-", since the report is
  // written to a named file and not to standard output.
  if (outAt < 0 || outAt + 1 >= rest.size() || rest[outAt + 1].isEmpty() || rest[outAt + 1] == QLatin1String("-")) {
    err << "The report needs --out FILE.pdf\n" << kReportUsage;
    return 2;
  }
  // A --format from the user was refused above, so this is the only one the parser sees.
  rest << QStringLiteral("--format") << QStringLiteral("pdf");
  const ScriptingCommand parsed = parseExportSelection(rest);
  // The error case must return before the std::get below, which throws when the variant holds
  // another alternative.
  if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
    err << error->message << '\n' << kReportUsage;
    return 2;
  }
  // The callback adds the report's options to the arguments it is called with. It holds them by
  // reference to this frame, so it must not be kept beyond this call.
  return runDocumentFileCommand(
      std::get<ExportCommand>(parsed),
      [&options](const ExportCommand& command, VXLedraLibrary& library, const ExportDocuments& documents,
                 QTextStream& out, QTextStream& err) { return runReport(command, options, library, documents, out, err); },
      out, err);
}

}  // namespace qd
