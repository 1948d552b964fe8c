/*
 * Turns the argument list of an import or export command into a parsed command, runs it against a
 * library and returns an exit code. parseScriptingCommand splits joined option values, picks the
 * parser by the first word and attaches the matching help to a mistake; runScriptingCommand then
 * acts on whichever alternative it holds. Imports check their values before a library is opened,
 * queue them on a session and report from its counts once the event loop has ended. Exports open
 * an existing library and write to standard output, or hand sorted documents to a file exporter.
 * That exporter is state shared between calls and has to be registered before a file format can be
 * written.
 */
#include "import/commands/scripting_commands.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "import/commands/headless_library.h"
#include "import/module/json_document_reader.h"
#include "import/module/vx_import.h"
#include "import/pasteboard/grand_total_import.h"
#include "library/new_library/create_library.h"
#include "library/new_library/state_create.h"
#include "library/property_list.h"
#include "library/vx_library_controller.h"
#include "library/vx_ledra_library.h"
#include "model/document_json.h"
#include "model/document_schema.h"
#include "model/record_lookup.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/block_operation.h"
#include "platform/kit/serial_queue.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <unistd.h>

namespace qd {

namespace {

// Each command's own help, printed for --help and after a mistake on its command line.
const char kImportUsage[] =
    "Usage: quilldesk import [--library PKG] [--type url|path|json|mail|html] VALUE...\n"
    "\n"
    "Imports files, links, document JSON, mail messages or HTML into a library.\n"
    "\n"
    "Options:\n"
    "  --library PKG  the library; without it the library used last. A path where no library\n"
    "                 exists yet gets a new one.\n"
    "  --type TYPE    url (default): each VALUE a file, folder or web address;\n"
    "                 path: each VALUE a file or folder;\n"
    "                 json: each VALUE JSON text or a file holding it (a document object, an array\n"
    "                 of them, or an export with its \"items\");\n"
    "                 mail, html: each VALUE the message or HTML text, or a file holding it.\n"
    "                 With json, mail and html, \"-\" reads the value from standard input.\n"
    "  --verbose      shows the whole log on standard error.\n"
    "  --help         shows this help.\n"
    "\n"
    "Prints \"N documents imported\" (and \", M refused\") on standard output, one line per refused\n"
    "item with its reason on standard error. Exit codes: 0 all imported, 1 nothing imported or the\n"
    "library could not be used, 2 a bad command line, 3 some imported and some refused.\n"
    "JSON documents stored without a value that had the wrong form for its key add \", K without\n"
    "some of their values\", with a warning on standard error naming each such key.\n"
    "\n"
    "Examples:\n"
    "  quilldesk import --library ~/Books.quilldesk invoice.pdf receipts/\n"
    "  quilldesk import --type json export.json\n"
    "  cat message.eml | quilldesk import --type mail -\n";

// The names in this text are written out by hand. A format, entity, batch output or date option
// added to the lists below reaches the help only when it is added here too.
const char kExportUsage[] =
    "Usage:\n"
    "  quilldesk export [--library PKG] [--entity DocumentSchema|CategorySchema|ContactSchema|TagSchema]\n"
    "                   [--paid] [--confirmed] [--mark] [--date-type KEY] [--from DATE] [--to DATE]\n"
    "                   [--format json|plist] [--file FILE]\n"
    "  quilldesk export [--library PKG] [the filters above] --format xlsx|pdf|datev|csv --out PATH\n"
    "                   [--grouped] [--sign] [--stamped] [--duplex] [--paper NAME] [--columns FILE]\n"
    "  quilldesk export [--library PKG] [the filters above] --format folder|zip --out PATH\n"
    "                   [--outputs csv,json,xlsx,pdf,originals,datev] [--pdf-mode single|per-document]\n"
    "                   [the options of xlsx and pdf]\n"
    "\n"
    "Writes a library's records; the JSON and property-list exports go to standard output.\n"
    "\n"
    "Options:\n"
    "  --library PKG  an existing library; without it the library used last.\n"
    "  --entity NAME  the records to export (default DocumentSchema).\n"
    "  --paid, --confirmed, --mark  documents: only paid, confirmed or starred ones.\n"
    "  --date-type KEY --from DATE --to DATE  documents: KEY (default date) within the days given,\n"
    "                 both included, DATE like 2024-03-15.\n"
    "  --format FMT   json or plist (default) to standard output, also to --file FILE; or:\n"
    "    xlsx: the export columns (--columns: a saved column list for this run), one sheet or one per\n"
    "          category (--grouped), amounts of debits negative with --sign\n"
    "    pdf:  the stored PDFs joined, or stamped copies on paper NAME (A4, Letter, ...) with --stamped;\n"
    "          --duplex makes every document start on an odd page\n"
    "    datev: the DATEV package (ZIP) of the documents with amount, date and stored PDF\n"
    "    csv:  the export columns as a CSV table (--sign, --columns as for xlsx)\n"
    "    folder, zip: the batch export into a folder or one ZIP archive; without --outputs the\n"
    "          outputs this device's export window chose\n"
    "  --verbose      shows the whole log on standard error.\n"
    "  --help         shows this help.\n"
    "\n"
    "Exit codes: 0 done, 1 failed (said on standard error), 2 a bad command line, 3 written without\n"
    "some of it (pdf, folder, zip: a stored PDF or an output that failed, each said on standard error).\n"
    "\n"
    "Examples:\n"
    "  quilldesk export --format json --paid --from 2024-01-01 --to 2024-12-31\n"
    "  quilldesk export --library ~/Books.quilldesk --format xlsx --grouped --out 2024.xlsx\n";

const QStringList kImportTypes{"url", "path", "json", "mail", "html"};
const QStringList kEntities{"DocumentSchema", "CategorySchema", "ContactSchema", "TagSchema"};
// The formats that go to a path. A value from this list ends up in command.fileFormat, which
// brings the need for --out and for documents as the entity; json and plist leave it empty. A new
// file format has to be entered here, in kFormats and in formatOptions().
const QStringList kFileFormats{"xlsx", "pdf", "datev", "csv", "folder", "zip"};
const QStringList kFormats{"json", "plist", "xlsx", "pdf", "datev", "csv", "folder", "zip"};
const QStringList kBatchOutputs{"csv", "json", "xlsx", "pdf", "originals", "datev"};
const QStringList kPdfModes{"single", "per-document"};
// The date attributes an export may compare: the key is put into the query as a key path,
// so it is never taken from the command line unchecked.
const QStringList kDateKeys{"date", "paymentDate", "dateCreated", "dateUpdated", "importGroupDate", "exchangeRateDate"};

// The day of "2024-03-15", or the day written in a date and time of that form.
std::optional<QDate> parseDay(const QString& text) {
  if (!QDateTime::fromString(text, Qt::ISODateWithMs).isValid() && !QDate::fromString(text, Qt::ISODate).isValid())
    return std::nullopt;
  // The first ten characters decide, as written: "2024-03-15T23:30:00Z" gives 15 March, with no
  // conversion to local time that could move it to the 16th.
  const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
  if (!day.isValid()) return std::nullopt;
  return day;
}

// Reads the arguments once from left to right, so options and values may be mixed and the last of
// a repeated option wins. The first thing that ends the parse decides the result: "--help" before
// an unknown option gives the help, after it the mistake.
ScriptingCommand parseImport(const QStringList& args) {
  ImportCommand command;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--help")) return HelpRequest{QString::fromUtf8(kImportUsage)};
    if (arg == QLatin1String("--verbose")) continue;  // read by main()
    if (arg == QLatin1String("--library") || arg == QLatin1String("--type")) {
      // The argument after the option is its value, whatever it starts with. The ++i below steps
      // over it, so the loop does not read it again as something to import.
      if (i + 1 >= args.size()) return CommandLineError{arg + QStringLiteral(" needs a value")};
      (arg == QLatin1String("--library") ? command.library : command.type) = args[++i];
    } else if (arg.startsWith(QLatin1String("--"))) {
      return CommandLineError{QStringLiteral("Unknown option %1").arg(arg)};
    } else {
      // A single "-" has one dash and so arrives here as a value; the json, mail and html imports
      // read it as standard input. A file whose name begins with two dashes can be given as
      // "./--name".
      command.values.append(arg);
    }
  }
  // Checked after the loop, so it is the final type that counts: "--type foo --type json" is
  // accepted.
  if (!kImportTypes.contains(command.type))
    return CommandLineError{QStringLiteral("--type must be one of %1").arg(kImportTypes.join(QStringLiteral(", ")))};
  if (command.values.isEmpty()) return CommandLineError{QStringLiteral("Nothing to import given")};
  return command;
}

// The options of each --format beyond the selection; an option given for a format that has
// no use for it is refused rather than silently dropped.
const QHash<QString, QStringList>& formatOptions() {
  // The batch formats can contain a table and a PDF, so they take the options of both beside their
  // own two.
  static const QStringList kFolder{"--out",  "--outputs", "--pdf-mode", "--grouped", "--sign",
                                   "--stamped", "--duplex", "--paper",    "--columns"};
  // Needs an entry for each name in kFormats. unusedOption looks a format up with value(), which
  // gives an empty list for a missing key, and would then refuse all format options for it.
  static const QHash<QString, QStringList> kOptions{
      {"json", {"--file"}},
      {"plist", {"--file"}},
      {"xlsx", {"--out", "--grouped", "--sign", "--columns"}},
      {"pdf", {"--out", "--stamped", "--duplex", "--paper"}},
      {"datev", {"--out"}},
      {"csv", {"--out", "--sign", "--columns"}},
      {"folder", kFolder},
      {"zip", kFolder},
  };
  return kOptions;
}
const QStringList kDocumentFilters{"--paid", "--confirmed", "--mark", "--date-type", "--from", "--to"};

// The mistake of an option the format or the entity has no use for, if any.
std::optional<CommandLineError> unusedOption(const QString& format, const QString& entity, const QStringList& given) {
  // Goes through the options in the order typed, so the first one out of place is the one
  // reported.
  for (const QString& option : given) {
    if (entity != QLatin1String("DocumentSchema") && kDocumentFilters.contains(option))
      return CommandLineError{QStringLiteral("%1 selects documents; --entity %2 exports all of its records").arg(option, entity)};
    // An option counts as a format option when at least one format lists it. "--library" or
    // "--entity" is in no list and passes with all formats; "--duplex" is in the lists of pdf,
    // folder and zip, so it is refused with csv.
    bool formatOption = false;
    for (const QStringList& options : formatOptions()) formatOption |= options.contains(option);
    if (!formatOption || formatOptions().value(format).contains(option)) continue;
    // Someone who mixes up the two ways to name a target is pointed to the other: "--format json
    // --out x" leads to --file, "--format csv --file x" to --out. Other options get the plain
    // message.
    QString hint;
    if (option == QLatin1String("--out") && formatOptions().value(format).contains(QStringLiteral("--file")))
      hint = QStringLiteral(": it writes to standard output, and also to --file FILE");
    else if (option == QLatin1String("--file"))
      hint = QStringLiteral(": it writes to --out PATH");
    return CommandLineError{QStringLiteral("--format %1 takes no %2%3").arg(format, option, hint)};
  }
  return std::nullopt;
}

// With checkOptions, an option the format or entity has no use for is a mistake.
ScriptingCommand parseExport(const QStringList& args, bool checkOptions) {
  ExportCommand command;
  // Starts as plist so that unusedOption has a format to look up when no --format is given.
  QString format = QStringLiteral("plist");
  QStringList given;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // Option names alone are collected. A value is consumed by the ++i further down and never
    // reaches this line, so it cannot be mistaken for an option in the later check.
    if (arg.startsWith(QLatin1String("--"))) given << arg;
    if (arg == QLatin1String("--help")) return HelpRequest{QString::fromUtf8(kExportUsage)};
    if (arg == QLatin1String("--verbose")) continue;  // read by main()
    if (arg == QLatin1String("--paid")) {
      command.paid = true;
    } else if (arg == QLatin1String("--confirmed")) {
      command.confirmed = true;
    } else if (arg == QLatin1String("--mark")) {
      command.mark = true;
    } else if (arg == QLatin1String("--grouped")) {
      command.grouped = true;
    } else if (arg == QLatin1String("--sign")) {
      command.sign = true;
    } else if (arg == QLatin1String("--stamped")) {
      command.stamped = true;
    } else if (arg == QLatin1String("--duplex")) {
      command.duplex = true;
    } else if (QStringList{"--library", "--entity", "--date-type", "--from", "--to", "--format", "--file", "--out",
                           "--paper", "--columns", "--outputs", "--pdf-mode"}
                   .contains(arg)) {
      if (i + 1 >= args.size()) return CommandLineError{arg + QStringLiteral(" needs a value")};
      // arg was bound to its element before i moves on, so it still names the option in the
      // branches that follow.
      const QString value = args[++i];
      if (arg == QLatin1String("--library")) {
        command.library = value;
      } else if (arg == QLatin1String("--entity")) {
        if (!kEntities.contains(value))
          return CommandLineError{QStringLiteral("--entity must be one of %1").arg(kEntities.join(QStringLiteral(", ")))};
        command.entity = value;
      } else if (arg == QLatin1String("--date-type")) {
        if (!kDateKeys.contains(value))
          return CommandLineError{QStringLiteral("--date-type must be one of %1").arg(kDateKeys.join(QStringLiteral(", ")))};
        command.dateType = value;
      } else if (arg == QLatin1String("--from") || arg == QLatin1String("--to")) {
        const std::optional<QDate> date = parseDay(value);
        if (!date) return CommandLineError{QStringLiteral("%1 needs a date like 2024-03-15, not %2").arg(arg, value)};
        (arg == QLatin1String("--from") ? command.from : command.to) = date;
      } else if (arg == QLatin1String("--format")) {
        if (!kFormats.contains(value))
          return CommandLineError{QStringLiteral("--format must be one of %1").arg(kFormats.join(QStringLiteral(", ")))};
        // The three are set together, so a repeated --format leaves nothing of the earlier one.
        // "json" gives json true and no file format, "plist" json false and no file format, "xlsx"
        // json false and the file format "xlsx".
        format = value;
        command.json = value == QLatin1String("json");
        command.fileFormat = kFileFormats.contains(value) ? value : QString();
      } else if (arg == QLatin1String("--out")) {
        command.out = value;
      } else if (arg == QLatin1String("--paper")) {
        command.paper = value;
      } else if (arg == QLatin1String("--columns")) {
        command.columns = value;
      } else if (arg == QLatin1String("--outputs")) {
        // Empty parts are dropped: "csv,,pdf" gives two outputs, and a lone "," gives an empty
        // list, the same as leaving the option out. Names are not trimmed, so " pdf" after a comma
        // and a space is refused below.
        command.outputs = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& output : command.outputs)
          if (!kBatchOutputs.contains(output))
            return CommandLineError{
                QStringLiteral("--outputs takes a list of %1").arg(kBatchOutputs.join(QStringLiteral(", ")))};
      } else if (arg == QLatin1String("--pdf-mode")) {
        if (!kPdfModes.contains(value))
          return CommandLineError{QStringLiteral("--pdf-mode must be one of %1").arg(kPdfModes.join(QStringLiteral(", ")))};
        command.pdfMode = value;
      } else {
        // What is left here is --file, the one name in the list above without a branch of its own.
        // A name added to that list needs its own branch, or its value would land in command.file.
        command.file = value;
      }
    } else {
      // Unlike an import, an export takes no bare values, so a stray word and an unknown option
      // both end here.
      return CommandLineError{QStringLiteral("Unknown argument %1").arg(arg)};
    }
  }
  // The checks that combine options wait until the loop is over, because the order on the command
  // line is free: "--out a.pdf --format pdf" is as good as the other way round.
  if (!command.fileFormat.isEmpty() && command.entity != QLatin1String("DocumentSchema"))
    return CommandLineError{QStringLiteral("--format %1 exports documents only").arg(command.fileFormat)};
  if (!command.fileFormat.isEmpty() && command.out.isEmpty())
    return CommandLineError{QStringLiteral("--format %1 needs --out PATH").arg(command.fileFormat)};
  // Not a file named "-" beside the user's others: standard output is the JSON's and the list's.
  if (!command.fileFormat.isEmpty() && command.out == QLatin1String("-"))
    return CommandLineError{QStringLiteral("--format %1 writes a file: give --out PATH (json and plist go to standard "
                                           "output)")
                                .arg(command.fileFormat)};
  // Comes after the test for --out, so "--format pdf --file x" is first told that --out is
  // missing; the hint about --file appears when both were given.
  if (checkOptions)
    if (std::optional<CommandLineError> unused = unusedOption(format, command.entity, given)) return *unused;
  return command;
}

// A mistake is followed by the help of the command it was made in.
ScriptingCommand withUsage(ScriptingCommand command, const char* usage) {
  if (auto* error = std::get_if<CommandLineError>(&command)) error->usage = QString::fromUtf8(usage);
  return command;
}

// Returns a reference so that setDocumentFileExporter can assign through it. The static is made on
// first use, which keeps it independent of the order in which globals are set up, and it stays
// empty until something is registered; runExport tests for that.
DocumentFileExporter& documentFileExporter() {
  static DocumentFileExporter exporter;
  return exporter;
}

// All of standard input, for the value "-".
std::optional<QByteArray> standardInput(QTextStream& err) {
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) {
    err << "Standard input could not be read\n";
    return std::nullopt;
  }
  // Blocks until the writing side closes its end. After that the stream is used up, so a second
  // "-" fed from the same pipe gives no bytes and runDataImport refuses it as empty.
  return input.readAll();
}

// Standard input copied to a temporary file, so that it can be read twice (once to check,
// once to import) without being held in memory.
std::unique_ptr<QIODevice> spooledStandardInput(QTextStream& err) {
  QFile input;
  // A QTemporaryFile removes its file when it is destroyed, so the copy on disk lasts as long as
  // the device returned here. The caller has to keep that device until the second reading is done.
  auto spool = std::make_unique<QTemporaryFile>();
  if (!input.open(stdin, QIODevice::ReadOnly) || !spool->open()) {
    err << "Standard input could not be read\n";
    return nullptr;
  }
  // Copies 1 << 20 = 1,048,576 bytes at a time, so memory holds at most one such chunk however
  // long the input is. An empty read ends the loop.
  for (QByteArray chunk; !(chunk = input.read(qint64(1) << 20)).isEmpty();) {
    if (spool->write(chunk) != chunk.size()) {
      err << "Standard input could not be kept: " << spool->errorString() << '\n';
      return nullptr;
    }
  }
  // Writing left the position at the end; without going back the first reader would find no text.
  spool->seek(0);
  return spool;
}

// The JSON text a value gives, to read: standard input for "-", itself when it is JSON text,
// else the file it names.
std::unique_ptr<QIODevice> jsonInput(const QString& value, QTextStream& err) {
  if (value == QLatin1String("-")) return spooledStandardInput(err);
  const QString trimmed = value.trimmed();
  const QString path = QFileInfo(value).absoluteFilePath();
  const bool looksLikeJSON = trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['));
  // Text that opens with a brace or bracket is taken as JSON without a look at the disk, so a file
  // called "[old].json" has to be given as "./[old].json". Other text counts as JSON if no file
  // has that name and it parses, such as 42. What remains is treated as a file name, and
  // openNamedFile reports it when it cannot be opened.
  if (looksLikeJSON || (!QFileInfo(path).isFile() && parseJSON(value.toUtf8()))) {
    auto text = std::make_unique<QBuffer>();
    // The data goes in before open(), since QBuffer ignores setData() while it is open. The buffer
    // holds its own bytes and does not depend on the value string.
    text->setData(value.toUtf8());
    text->open(QIODevice::ReadOnly);
    return text;
  }
  return openNamedFile(value, err);
}

// Both kinds of message count as refused items, one per line. Two stored documents and one
// duplicate message therefore give "2 documents imported, 1 refused" and the exit code for a
// partial import.
QStringList sessionRefusals(const VXImportSession& session) {
  return session.errorMessages() + session.duplicateMessages();
}

// Says what an import did: the count stored on out, the session's warnings and each refused
// item with its reason on err, and how many documents came in without some of their values
// (named in the warnings). Without a session nothing was imported. The exit code.
int reportImport(const VXImportSession* session, QStringList refusals, QTextStream& out, QTextStream& err) {
  const int64_t imported = session ? session->importCount() : 0;
  const int64_t withValuesLeftOut = session ? session->documentsWithValuesLeftOut() : 0;
  if (session) refusals += sessionRefusals(*session);
  out << imported << (imported == 1 ? " document" : " documents") << " imported";
  if (!refusals.isEmpty()) out << ", " << refusals.size() << " refused";
  if (withValuesLeftOut > 0) out << ", " << withValuesLeftOut << " without some of their values";
  out << '\n';
  if (session)
    for (const QString& line : session->warningMessages()) err << line << '\n';
  for (const QString& line : refusals) err << line << '\n';
  // Values left out do not change the code: three documents stored, two of them without some
  // values, still end as a full success. What counts is the number of refusal lines, those passed
  // in and those of the session together.
  return exitCodeOf(imported, refusals.size());
}

// On a terminal, an import of many files shows how far it got on one line of stderr,
// rewritten in place; a script reading stderr gets nothing of it. Null otherwise.
std::unique_ptr<QTimer> progressLine(const VXImportSession& session, size_t total, QTextStream& err) {
  constexpr size_t kManyFiles = 2;
  constexpr int kIntervalMs = 250;
  if (total < kManyFiles || !isatty(STDERR_FILENO)) return nullptr;
  // The slot keeps references to session and err, so the caller must let go of the timer before
  // either of them. Destroying the timer ends the updates.
  auto timer = std::make_unique<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, [&session, total, &err] {
    // The carriage return goes back to the start of the line and the escape sequence clears to its
    // end, so a shorter text leaves nothing of a longer one behind. The flush is needed because no
    // newline follows.
    err << "\r\033[K" << importProgressText(session, total) << Qt::flush;
  });
  timer->start(kIntervalMs);
  return timer;
}

// Queues the session's imports, lets them run and says what they did. The exit code.
int runSessionImports(const QString& libraryPath, const std::function<void(VXImport&, const VXImportSessionPtr&)>& queue,
                      QStringList refusals, QTextStream& out, QTextStream& err) {
  // Declared before the module and the session, so this function's hold on the library is the last
  // to be released. A path without a library gets a new one here, which is why callers check their
  // input first.
  std::unique_ptr<HeadlessLibrary> opened = HeadlessLibrary::open(libraryPath, HeadlessLibrary::Missing::create, err);
  if (!opened) return kExitFailed;
  std::shared_ptr<VXImport> import = opened->importModule(err);
  if (!import) return kExitFailed;
  // No notice on the desktop: the count goes to standard output.
  auto session = std::make_shared<VXImportSession>();
  std::shared_ptr<Operation> completion = import->defaultCompletionOperation(session);
  // The session carries the completion operation while the queue callback runs and gives it up
  // right after, before that operation is itself put into the import queue.
  session->setCompletionOperation(completion);
  import->configure();
  import->kickOffImports();
  queue(*import, session);
  session->setCompletionOperation(nullptr);
  QEventLoop loop;
  // The quit is posted to the main thread instead of being called from the block. A quit() before
  // exec() has no effect, so imports that finish early would leave the loop running for good; a
  // posted one waits until the loop handles it.
  auto finished = std::make_shared<BlockOperation>([&loop] { postToMain([&loop] { loop.quit(); }); });
  // Ties the end of the loop to the completion operation. Without it the loop could quit while
  // imports were still under way, and the report would count too few.
  finished->addDependency(completion);
  import->importQueue().addOperation(completion);
  import->importQueue().addOperation(finished);
  loop.exec();
  // The report is an argument of finish(), so the counts are printed first and the code they give
  // is then handed on.
  return opened->finish(reportImport(session.get(), refusals, out, err), err);
}

// Every value is read through before the library opens, so a text that is no JSON stores
// nothing; then the documents are read again and imported as they are read.
int runJSONImport(const ImportCommand& command, QTextStream& out, QTextStream& err) {
  // The open device of one value together with the layout found in it. Both are needed again for
  // the second reading, so the device stays open between the two passes and is not looked up by
  // name a second time.
  struct Input {
    std::unique_ptr<QIODevice> device;
    JSONDocumentLayout layout;
  };
  std::vector<Input> inputs;
  QStringList refusals;
  qsizetype documents = 0;
  for (int i = 0; i < command.values.size(); ++i) {
    std::unique_ptr<QIODevice> device = jsonInput(command.values[i], err);
    if (!device) return kExitFailed;
    JSONParseError error;
    std::optional<JSONDocumentLayout> layout = checkJSONDocuments(*device, QStringLiteral("value %1").arg(i + 1), &error);
    if (!layout) {
      // Which of the values, by the file's name where it is one.
      const auto* file = dynamic_cast<const QFile*>(device.get());
      // The cast alone does not tell a named file: spooled standard input is a QTemporaryFile,
      // which is a QFile too, hence the extra test for "-". JSON given as text sits in a QBuffer
      // and is called "value 2" or the like, so the message does not repeat the whole text.
      const QString where = file && command.values[i] != QLatin1String("-") ? command.values[i]
                                                                            : QStringLiteral("value %1").arg(i + 1);
      err << "The JSON could not be read: " << where << ": " << error.message << " at byte " << error.offset << '\n';
      return kExitFailed;
    }
    documents += layout->documents;
    refusals += layout->refusals;
    inputs.push_back({std::move(device), std::move(*layout)});
  }
  // With no document in the values, no library is opened or created. Two refusals from the check
  // give "0 documents imported, 2 refused" and the exit code for failure.
  if (documents == 0) return reportImport(nullptr, refusals, out, err);
  // The stream callback refers to inputs and command, which live in this function. That holds
  // because runSessionImports does not return before its event loop has ended. The refusals from
  // the check are passed along and reportImport adds the session's own to them.
  return runSessionImports(command.library, [&](VXImport& import, const VXImportSessionPtr& session) {
    import.addImportWithJSONStream([&inputs, &command, session](const std::function<bool(Value)>& take) {
      // A value whose second reading fails adds one refusal with its number, and the loop goes on
      // to the values after it.
      for (size_t i = 0; i < inputs.size(); ++i)
        if (!readJSONDocuments(*inputs[i].device, inputs[i].layout, take))
          session->addErrorMessage(QStringLiteral("value %1: changed while it was imported").arg(i + 1));
    }, session);
  }, refusals, out, err);
}

// Mail messages and HTML in memory: each value is the text itself, the name of a file holding
// it, or "-" for standard input.
int runDataImport(const ImportCommand& command, QTextStream& out, QTextStream& err) {
  const QString type = command.type == QLatin1String("mail") ? QStringLiteral("message/rfc822") : QStringLiteral("text/html");
  std::vector<QByteArray> items;
  for (const QString& value : command.values) {
    // A folder is no text either: it is refused as the file it cannot be.
    if (value != QLatin1String("-") && QFileInfo::exists(value)) {
      const std::unique_ptr<QFile> file = openNamedFile(value, err);
      if (!file) return kExitFailed;
      items.push_back(file->readAll());
      continue;
    }
    if (value != QLatin1String("-")) {
      // A value that names nothing on disk is the content itself: "<p>Hi</p>" with --type html
      // becomes an item of nine bytes.
      items.push_back(value.toUtf8());
      continue;
    }
    std::optional<QByteArray> input = standardInput(err);
    if (!input) return kExitFailed;
    items.push_back(std::move(*input));
  }
  // Refused before a library opens (or is made): an empty message is no document.
  for (size_t i = 0; i < items.size(); ++i) {
    // The loop above adds exactly one item per value or leaves the function, so items[i] belongs
    // to command.values[i] and the message can name it. A single empty item stops the whole
    // command, with the others not imported either.
    if (!items[i].isEmpty()) continue;
    const QString& value = command.values[qsizetype(i)];
    err << "Nothing to import: "
        << (value == QLatin1String("-") ? QStringLiteral("standard input")
                                        : value.isEmpty() ? QStringLiteral("value %1").arg(i + 1) : value)
        << " is empty\n";
    return kExitFailed;
  }
  return runSessionImports(command.library, [&](VXImport& import, const VXImportSessionPtr& session) {
    for (const QByteArray& data : items) import.addImportWithData(data, type, session);
  }, {}, out, err);
}

// GrandTotal exports, when every value names one; nothing when any value is something else.
std::optional<int> runGrandTotalImport(const ImportCommand& command, QTextStream& out, QTextStream& err) {
  // An empty list would pass the loop below without a single objection and open a library for
  // nothing.
  if (command.values.isEmpty()) return std::nullopt;
  std::vector<Value> exports;
  for (const QString& value : command.values) {
    const QUrl url(value);
    const QString path = url.isLocalFile() ? url.toLocalFile() : QFileInfo(value).absoluteFilePath();
    // Folders and web addresses drop out here, before an attempt to read them as an export.
    // Returning nothing means that the caller should carry on with the ordinary file import.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    std::optional<Value> records = grandTotalExportInFile(path);
    // One file that is no such export sends the whole list to the ordinary import. Records already
    // read from earlier files are dropped, and no library has been touched yet.
    if (!records) return std::nullopt;
    exports.push_back(std::move(*records));
  }
  return runSessionImports(command.library, [&](VXImport& import, const VXImportSessionPtr& session) {
    for (const Value& records : exports) importFromGrandTotal(import, records, session);
  }, {}, out, err);
}

// Chooses the wording when an import has found no files; it does not decide what gets imported.
bool anyFolderOutsideHome(const std::vector<ImportItem>& items) {
  // The slash at the end of both sides makes the comparison stop at a folder name: with the home
  // "/home/user", the folder "/home/user2" is outside, while "/home/user" itself is inside. The
  // paths are compared as text, without following symbolic links.
  const QString home = QDir::cleanPath(QDir::homePath()) + QLatin1Char('/');
  for (const ImportItem& item : items)
    if (const auto* path = std::get_if<QString>(&item))
      if (QFileInfo(*path).isDir() && !(QDir::cleanPath(*path) + QLatin1Char('/')).startsWith(home)) return true;
  return false;
}

int runImport(const ImportCommand& command, QTextStream& out, QTextStream& err) {
  if (command.type == QLatin1String("json")) return runJSONImport(command, out, err);
  // Tried for the url and path types before the files are taken as documents, because such an
  // export is a file too and would otherwise go the ordinary way.
  if (command.type != QLatin1String("mail") && command.type != QLatin1String("html"))
    if (std::optional<int> code = runGrandTotalImport(command, out, err)) return *code;
  if (command.type == QLatin1String("mail") || command.type == QLatin1String("html")) return runDataImport(command, out, err);
  const std::variant<FileImportItems, int> checked = fileImportItems(command, err);
  // An int in the result is an exit code whose reason is already on err, so nothing more is said
  // here and no library is opened.
  if (const int* code = std::get_if<int>(&checked)) return *code;
  const std::vector<ImportItem>& items = std::get<FileImportItems>(checked).items;
  const size_t candidates = std::get<FileImportItems>(checked).candidates;
  std::unique_ptr<HeadlessLibrary> opened = HeadlessLibrary::open(command.library, HeadlessLibrary::Missing::create, err);
  if (!opened) return kExitFailed;
  std::shared_ptr<VXImport> import = opened->importModule(err);
  if (!import) return kExitFailed;
  // The batch's alert would repeat the refusals reported below.
  import->setAlertHandler([](const QString&, const QString&) {});
  auto session = std::make_shared<VXImportSession>();
  session->setManualMode(true);
  import->configure();
  import->kickOffImports();
  QEventLoop loop;
  // Covers a callback that runs before importFiles returns. Its quit() would come before exec()
  // and be lost, and the loop would then wait for an end that has already passed.
  bool done = false;
  // Declared after session, to which the timer refers, and so destroyed before it. The ticks come
  // while an event loop runs on this thread, which here means during loop.exec().
  std::unique_ptr<QTimer> progress = progressLine(*session, candidates, err);
  import->importFiles(items, session, [&] {
    done = true;
    loop.quit();
  });
  if (!done) loop.exec();
  import->importQueue().waitUntilAllOperationsAreFinished();
  if (progress) err << "\r\033[K" << Qt::flush;  // the result line follows on a clean line
  // The refusal list starts empty because fileImportItems ends the command at its first bad value;
  // what is reported comes from the session alone.
  return opened->finish(reportImport(session.get(), {}, out, err), err);
}

// What an export of the records says they are; empty for documents.
QString exportType(const QString& entity) {
  static const QHash<QString, QString> kTypes{{"CategorySchema", "categories"}, {"ContactSchema", "providers"},
                                              {"TagSchema", "tags"}};
  // An entity missing from the table gives an empty string, and the writers then leave the "type"
  // key out of the export.
  return kTypes.value(entity);
}

// The json flag matters for documents alone; the other records have the same object in both
// formats. A record of neither class gives a missing value, which callers leave out of the items.
Value exportObject(const Record& record, bool json) {
  if (const auto* document = dynamic_cast<const DocumentSchema*>(&record))
    return json ? document->toJSONObject() : document->toPlistObject();
  if (const auto* base = dynamic_cast<const BaseSchema*>(&record)) return referenceJSONObject(*base);
  return Value();
}

// The code of an export whose result went to out: a failed write (standard output on a full
// disk, say) fails the export, which would otherwise end as a success with a cut result.
int checkedResult(QTextStream& out, QTextStream& err, int code) {
  // QTextStream buffers its text, so a failed write may not show in status() until the buffer has
  // been pushed out.
  out.flush();
  if (out.status() == QTextStream::Ok) return code;
  err << "The export could not be written to standard output";
  // A stream that writes into a string has no device to ask for a reason.
  if (out.device()) err << ": " << out.device()->errorString();
  err << '\n';
  return kExitFailed;
}

// The JSON export on standard output a record at a time, in the bytes of the whole export
// object ({"items":[...],"type":...}, keys in the writer's order): memory stays flat however
// large the library. The ids come from one query in the store's order; each record is then
// read whole by its row (a window of a query would step over every earlier row again, and
// the document's text would be a second query). The exit code.
int streamJSONExport(ObjectContext& moc, const QString& entity, const std::optional<Predicate>& predicate,
                     QTextStream& out) {
  FetchRequest request(entity);
  request.predicate = predicate;
  StoreError error;
  const std::optional<std::vector<ObjectId>> ids = moc.fetchObjectIds(request, &error);
  if (!ids) {
    vxHandleError(error);
    return kExitFailed;
  }
  out << "{\"items\":[";
  bool first = true;
  for (const ObjectId id : *ids) {
    const RecordPtr record = moc.existingObject(id, &error);
    // Part of the object is already on out at this point, so whoever reads it has to go by the
    // exit code and not by the text received.
    if (!record) {
      vxHandleError(error);
      return kExitFailed;
    }
    QByteArray text;
    if (const auto* document = dynamic_cast<const DocumentSchema*>(record.get())) {
      appendDocumentJSON(text, *document);  // the object's bytes, without making the object
    } else {
      const Value object = exportObject(*record, true);
      if (object.isMissing()) continue;
      text = stableJSONBytes(object);
    }
    // The flag changes after a record has been written, not when one is looked at. A record
    // skipped above therefore leaves no stray comma, even when it is the first.
    if (!first) out << ',';
    out << QString::fromUtf8(text);
    first = false;
    if (out.status() != QTextStream::Ok) break;  // the rest would go nowhere either
  }
  out << ']';
  // Follows the items because the keys have to come in the writer's order. A library without tags
  // gives {"items":[],"type":"tags"} for TagSchema.
  if (const QString type = exportType(entity); !type.isEmpty()) out << ",\"type\":" << stableJSONString(Value(type));
  out << "}\n" << Qt::flush;
  // Also returned after the break above. The caller passes this code through checkedResult, which
  // sees the stream's bad status and turns it into a failure.
  return kExitDone;
}

// The default argument is evaluated at each call, so a command from the shell uses the exporter
// registered by then, while runDocumentFileCommand passes its own.
int runExport(const ExportCommand& command, QTextStream& out, QTextStream& err,
              const DocumentFileExporter& exporter = documentFileExporter()) {
  std::unique_ptr<HeadlessLibrary> opened = HeadlessLibrary::open(command.library, HeadlessLibrary::Missing::refuse, err);
  if (!opened) return kExitFailed;
  ObjectContext& moc = *opened->library().moc();
  std::optional<Predicate> predicate;
  // The filters are put together for documents alone. For the other entities the predicate stays
  // empty and all their records are asked for.
  if (command.entity == QLatin1String("DocumentSchema")) {
    std::vector<Predicate> parts{Predicate::format(QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE)"))};
    if (command.paid) parts.push_back(Predicate::format(QStringLiteral("paymentDate != nil")));
    if (command.confirmed) parts.push_back(Predicate::format(QStringLiteral("confirmed == TRUE")));
    if (command.mark) parts.push_back(Predicate::format(QStringLiteral("star == TRUE")));
    // A day runs from its local start to the start of the next one.
    if (command.to)
      parts.push_back(Predicate::format(QStringLiteral("%K < %@"), {command.dateType, command.to->addDays(1).startOfDay()}));
    // With 2024-03-15 as both --from and --to, the range runs from 00:00 on the 15th up to but not
    // including 00:00 on the 16th, local time. Stopping before the next day's start keeps the last
    // fraction of a second and fits days of 23 or 25 hours.
    if (command.from)
      parts.push_back(Predicate::format(QStringLiteral("%K >= %@"), {command.dateType, command.from->startOfDay()}));
    predicate = Predicate::andPredicate(std::move(parts));
  }
  // Each related record once for the whole export, not once for every document.
  const RecordLookupMemo memo(moc);
  // Streaming serves the case where the text goes to standard output and nowhere else. A --file
  // needs the complete bytes, and a property list is built from the complete object, so those take
  // the longer way below.
  if (command.json && command.file.isEmpty() && command.fileFormat.isEmpty())
    return opened->finish(checkedResult(out, err, streamJSONExport(moc, command.entity, predicate, out)), err);
  const std::vector<RecordPtr> records = qyFetchReadingAll(moc, command.entity, predicate).value_or(std::vector<RecordPtr>{});
  if (!command.fileFormat.isEmpty()) {
    // An empty exporter means that none was registered. json and plist exports do not come this
    // far and work without one.
    if (!exporter) {
      err << "Exports of format " << command.fileFormat << " are not available in this program\n";
      return kExitFailed;
    }
    std::vector<std::shared_ptr<DocumentSchema>> documents;
    for (const RecordPtr& record : records)
      if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) documents.push_back(std::move(document));
    // Sorted here once, so an exporter gets the same order whatever the file format.
    sortForFileExport(documents);
    return opened->finish(exporter(command, opened->library(), documents, out, err), err);
  }
  ValueArray items;
  for (const RecordPtr& record : records)
    if (Value object = exportObject(*record, command.json); !object.isMissing()) items.push_back(std::move(object));
  Value result = ValueObject{};
  if (const QString type = exportType(command.entity); !type.isEmpty()) result.insert(QStringLiteral("type"), type);
  result.insert(QStringLiteral("items"), Value(std::move(items)));
  const QByteArray data = command.json ? stableJSONString(result).toUtf8() : writePropertyList(result);
  // The file is written before anything goes to standard output, so when it fails the command ends
  // with nothing printed there.
  if (!command.file.isEmpty() && !writeFileAtomically(QFileInfo(command.file).absoluteFilePath(), data)) {
    err << "The export could not be written to " << command.file << '\n';
    return kExitFailed;
  }
  out << QString::fromUtf8(data);
  // Adds a line end where the writer left none, so the output closes with a newline in both
  // formats.
  if (!data.endsWith('\n')) out << '\n';
  return opened->finish(checkedResult(out, err, kExitDone), err);
}

}  // namespace

// Adds up several sessions for a caller that prints its own result. Warnings and errors go to err,
// but errors alone count as failed; duplicate messages are neither printed nor counted here,
// unlike in reportImport.
ImportTally tellSessions(const std::vector<VXImportSessionPtr>& sessions, QTextStream& err) {
  ImportTally tally;
  for (const VXImportSessionPtr& session : sessions) {
    tally.imported += session->importCount();
    for (const QString& line : session->warningMessages()) err << line << '\n';
    const QStringList failures = session->errorMessages();
    tally.failed += failures.size();
    for (const QString& line : failures) err << line << '\n';
  }
  return tally;
}

// A relative name is resolved against the current folder, while the message repeats it as typed.
// On null the reason has already been printed, so callers just return their exit code.
std::unique_ptr<QFile> openNamedFile(const QString& value, QTextStream& err) {
  auto file = std::make_unique<QFile>(QFileInfo(value).absoluteFilePath());
  if (file->open(QIODevice::ReadOnly)) return file;
  err << "The file " << value << " could not be read: " << file->errorString() << '\n';
  return nullptr;
}

std::variant<FileImportItems, int> fileImportItems(const ImportCommand& command, QTextStream& err) {
  FileImportItems checked;
  for (const QString& value : command.values) {
    const QUrl url(value);
    // With --type path nothing is taken as a web address. A scheme of one letter does not count as
    // one: "c:/books/a.pdf" parses with the scheme "c" and goes on as a path. A bare "example.com"
    // has no scheme and is looked up as a file.
    const bool isWebAddress = command.type == QLatin1String("url") && url.isValid() && !url.scheme().isEmpty() &&
                              url.scheme().size() > 1 && !url.isLocalFile();
    if (isWebAddress) {
      checked.items.emplace_back(url);
      continue;
    }
    const QString path = url.isLocalFile() ? url.toLocalFile() : QFileInfo(value).absoluteFilePath();
    // A file that is really called "-" in the current folder is imported like others. Without one,
    // the dash is a mistake on the command line and gets the usage code.
    if (value == QLatin1String("-") && !QFileInfo::exists(path)) {
      err << "\"-\" (standard input) is read with --type json, mail or html\n";
      return kExitUsage;
    }
    if (!QFileInfo::exists(path)) {
      err << "No file at " << value << '\n';
      return kExitFailed;
    }
    // Has to come before the test for file or folder, which a package would pass, and its contents
    // would then be imported as documents.
    if (isLibraryPackage(path)) {
      err << value << " is a library, not a document: quilldesk --open " << value << " opens it\n";
      return kExitFailed;
    }
    // A pipe, socket or device would be left out of the import without a word.
    if (!QFileInfo(path).isFile() && !QFileInfo(path).isDir()) {
      err << value << " is neither a file nor a folder\n";
      return kExitFailed;
    }
    checked.items.emplace_back(path);
  }
  // The same expansion as the import's own: a folder outside the home folder gives nothing.
  checked.candidates = importCandidates(checked.items).items.size();
  // The items stay as given and are expanded here just to be counted. The count decides whether
  // there is work at all, before a library is opened or made, and later serves as the total of the
  // progress line.
  if (checked.candidates == 0) {
    err << (anyFolderOutsideHome(checked.items) ? "Nothing to import (folders are imported from inside the home folder only)\n"
                                                : "Nothing to import: the folders given hold no files\n");
    return kExitFailed;
  }
  return checked;
}

// 5 done and 0 failed give 0; 3 done and 2 failed give 3; 0 done and 2 failed give 1. Nothing done
// and nothing failed is a success, since no failure was met.
int exitCodeOf(int64_t done, int64_t failed) {
  if (failed == 0) return kExitDone;
  return done > 0 ? kExitSomeFailed : kExitFailed;
}

QString importProgressText(const VXImportSession& session, size_t total) {
  constexpr qsizetype kNameWidth = 32;
  // A file counts as finished whether it was stored or refused: 3 imported, 1 error and 1
  // duplicate out of 10 read "5 of 10 files done (3 imported)".
  const qsizetype finished = session.importCount() + session.errorMessages().size() + session.duplicateMessages().size();
  QString name = session.currentItem();
  // Keeps the line short enough to be rewritten in place: a name of 40 characters becomes its
  // first 31 and an ellipsis, 32 in all.
  if (name.size() > kNameWidth) name = name.left(kNameWidth - 1) + QChar(0x2026);
  QString text = QStringLiteral("%1 of %2 files done (%3 imported)").arg(finished).arg(total).arg(session.importCount());
  if (!name.isEmpty()) text += QStringLiteral(": ") + name;
  return text;
}

// Oldest date first, documents without a date at the end, and equal dates by uid, so the order
// does not hang on how the store returned them. The has_value() test comes first both to place the
// undated ones and to make sure that two dates exist before they are compared.
void sortForFileExport(std::vector<std::shared_ptr<DocumentSchema>>& documents) {
  std::stable_sort(documents.begin(), documents.end(), [](const auto& a, const auto& b) {
    const std::optional<QDateTime> dateA = a->date(QStringLiteral("date"));
    const std::optional<QDateTime> dateB = b->date(QStringLiteral("date"));
    if (dateA.has_value() != dateB.has_value()) return dateA.has_value();
    if (dateA && *dateA != *dateB) return *dateA < *dateB;
    return a->uid() < b->uid();
  });
}

// For callers that bring their own exporter; the registered one is neither used nor changed.
int runDocumentFileCommand(const ExportCommand& command, const DocumentFileExporter& exporter, QTextStream& out,
                           QTextStream& err) {
  return runExport(command, out, err, exporter);
}

// Replaces whatever was registered before. An empty function makes the file formats unavailable
// again.
void setDocumentFileExporter(DocumentFileExporter exporter) { documentFileExporter() = std::move(exporter); }

// "--format=csv" becomes "--format" and "csv". The split is at the first equals sign, so
// "--out=a=b.csv" keeps "a=b.csv" whole, and "--out=" gives an empty value. Arguments that do not
// start with two dashes stay as they are, which leaves web addresses with a query intact.
QStringList withOptionValuesApart(const QStringList& arguments) {
  QStringList apart;
  for (const QString& argument : arguments) {
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    // An equals sign at position 2 would leave a bare "--" as the name, so "--=x" is passed on
    // unsplit and the parser refuses it.
    if (argument.startsWith(QLatin1String("--")) && equals > 2) {
      apart << argument.left(equals) << argument.mid(equals + 1);
    } else {
      apart << argument;
    }
  }
  return apart;
}

// The first argument alone decides. Nothing is returned for an empty list or another word, which
// tells the caller that the arguments are not for these commands; a mistake within a command is
// still a result, in the form of a CommandLineError.
std::optional<ScriptingCommand> parseScriptingCommand(const QStringList& given) {
  if (given.isEmpty()) return std::nullopt;
  const QStringList arguments = withOptionValuesApart(given);
  if (arguments.first() == QLatin1String("import")) return withUsage(parseImport(arguments.mid(1)), kImportUsage);
  if (arguments.first() == QLatin1String("export")) return withUsage(parseExport(arguments.mid(1), true), kExportUsage);
  return std::nullopt;
}

// Takes the options without a leading "export" word. Options without use for the chosen format are
// let through here, but the other checks still apply, so the result can be a mistake or a request
// for help.
ScriptingCommand parseExportSelection(const QStringList& arguments) {
  return withUsage(parseExport(withOptionValuesApart(arguments), false), kExportUsage);
}

// Parsing prints nothing; a mistake goes to err and requested help to out from here. With those
// two and the import ruled out, the export is the alternative left for std::get.
int runScriptingCommand(const ScriptingCommand& command, QTextStream& out, QTextStream& err) {
  if (const auto* error = std::get_if<CommandLineError>(&command)) {
    err << error->message << '\n' << error->usage;
    return kExitUsage;
  }
  if (const auto* help = std::get_if<HelpRequest>(&command)) {
    out << help->text;
    return kExitDone;
  }
  if (const auto* import = std::get_if<ImportCommand>(&command)) return runImport(*import, out, err);
  return runExport(std::get<ExportCommand>(command), out, err);
}

// The streams are made once a command has been recognised, so other arguments leave standard
// output and standard error untouched. They are flushed when they go out of scope, after the exit
// code is settled.
std::optional<int> runScriptingCommandLine(const QStringList& arguments) {
  std::optional<ScriptingCommand> command = parseScriptingCommand(arguments);
  if (!command) return std::nullopt;
  QTextStream out(stdout);
  QTextStream err(stderr);
  return runScriptingCommand(*command, out, err);
}

}  // namespace qd
