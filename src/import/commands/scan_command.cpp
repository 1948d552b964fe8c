/*
 * Runs the scan command from its arguments to an exit code. The arguments are parsed and a scanner
 * is chosen before the library is opened; then a worker thread scans while the main thread runs an
 * event loop. Each page is encoded on the worker and posted to the main thread, which starts its
 * import. The loop ends once the scan is over and the import queue is empty, after which the
 * results are counted, reported and the library closed.
 */
#include "import/commands/scan_command.h"

#include "import/commands/headless_library.h"
#include "import/commands/scripting_commands.h"
#include "import/scanner/scan_hand_off.h"
#include "import/scanner/scan_job.h"
#include "platform/kit/serial_queue.h"

#include <QEventLoop>
#include <QTimer>

#include <thread>

namespace qd {

namespace {

const char kScanUsage[] =
    "Usage: quilldesk scan [--library PKG] [--device NAME] [--source flatbed|adf] [--resolution DPI]\n"
    "                      [--option NAME=VALUE]...\n"
    "\n"
    "Scans pages and imports each as a document of its own, as the scanner window does.\n"
    "\n"
    "Options:\n"
    "  --library PKG        the library; without it the library used last. A path where no library\n"
    "                       exists yet gets a new one.\n"
    "  --device NAME        the scanner; without it the first one found.\n"
    "  --source SOURCE      flatbed or adf (the document feeder).\n"
    "  --resolution DPI     dots per inch.\n"
    "  --option NAME=VALUE  a setting of the scanner's own, as its driver names it.\n"
    "  --verbose            shows the whole log on standard error.\n"
    "  --help               shows this help.\n"
    "\n"
    "Prints \"N pages scanned, M documents imported\" on standard output, the scan's failure and one\n"
    "line per page that could not be imported on standard error. Exit codes: 0 done, 1 failed with\n"
    "nothing imported, 2 a bad command line, 3 some pages imported before the scan or an import\n"
    "failed (those pages stay imported).\n"
    "\n"
    "Examples:\n"
    "  quilldesk scan --source adf --resolution 300\n"
    "  quilldesk scan --library ~/Books.quilldesk --option mode=Gray\n";

struct ScanCommand {
  QString library;
  ScanSettings settings;
  bool help = false;
};

// Gives nothing after writing the reason to err, which the caller turns into exit code 2. Except
// for --help and --verbose, each accepted argument takes the next one as its value.
std::optional<ScanCommand> parse(const QStringList& args, QTextStream& err) {
  ScanCommand command;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--help")) {
      command.help = true;
      // Returns at once, so whatever follows --help is not checked.
      return command;
    }
    if (arg == QLatin1String("--verbose")) continue;  // read by main()
    if (!QStringList{"--library", "--device", "--source", "--resolution", "--option"}.contains(arg)) {
      err << "Unknown argument " << arg << '\n' << kScanUsage;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      err << arg << " needs a value\n" << kScanUsage;
      return std::nullopt;
    }
    // Steps past the value, whatever it looks like, so the loop does not take it for an option
    // name.
    const QString value = args[++i];
    if (arg == QLatin1String("--library")) {
      command.library = value;
    } else if (arg == QLatin1String("--device")) {
      command.settings.device = value;
    } else if (arg == QLatin1String("--source")) {
      if (value != QLatin1String("flatbed") && value != QLatin1String("adf")) {
        err << "--source must be flatbed or adf\n";
        return std::nullopt;
      }
      command.settings.source = value;
    } else if (arg == QLatin1String("--resolution")) {
      bool ok = false;
      command.settings.resolution = value.toInt(&ok);
      // toInt gives 0 for text that is not a number, and zero or negative resolutions are refused
      // as well.
      if (!ok || command.settings.resolution <= 0) {
        err << "--resolution needs a number of dots per inch, not " << value << '\n';
        return std::nullopt;
      }
    } else {
      const qsizetype equals = value.indexOf(QLatin1Char('='));
      // Splits at the first equals sign: "mode=Gray" has it at 4 and gives "mode" and "Gray".
      // "=Gray" has it at 0 and is refused for lack of a name, while "mode=" passes with an empty
      // value.
      if (equals <= 0) {
        err << "--option needs NAME=VALUE, not " << value << '\n';
        return std::nullopt;
      }
      command.settings.options.append({value.left(equals), value.mid(equals + 1)});
    }
  }
  return command;
}

}  // namespace

bool isScanCommand(const QStringList& arguments) {
  return !arguments.isEmpty() && arguments.first() == QLatin1String("scan");
}

int runScanCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  // The first argument is the word "scan" itself, so parsing starts after it.
  std::optional<ScanCommand> command = parse(withOptionValuesApart(arguments.mid(1)), err);
  if (!command) return 2;
  if (command->help) {
    out << kScanUsage;
    return 0;
  }
  // Settled before the library is opened, so a run that finds no scanner does not leave a new
  // library behind.
  if (command->settings.device.isEmpty()) {
    const std::vector<ScannerInfo> scanners = listScanners();
    if (scanners.empty()) {
      err << "No scanner found\n";
      return 1;
    }
    command->settings.device = scanners.front().name;
  }
  std::unique_ptr<HeadlessLibrary> opened = HeadlessLibrary::open(command->library, HeadlessLibrary::Missing::create, err);
  if (!opened) return 1;
  std::shared_ptr<VXImport> import = opened->importModule(err);
  if (!import) return 1;
  import->configure();
  import->kickOffImports();
  std::shared_ptr<VXLedraLibrary> library = opened->library().shared_from_this();

  ScanJob job(command->settings);
  // Only touched by calls posted to the main thread and by the code after the loop, so it needs no
  // lock.
  std::vector<VXImportSessionPtr> sessions;  // main thread
  std::optional<ScanError> failure;
  bool scanned = false;
  // The scan runs off the main thread so that the event loop below can handle pages while later
  // ones are still being scanned. The lambdas hold references to locals of this function, which
  // therefore must not return before the worker is joined.
  std::thread worker([&] {
    failure = job.run([&](QImage page) {
      const QByteArray png = pageAsPng(page);
      // The encoded page is captured by value, since this callback may be over before the main
      // thread gets to it.
      postToMain([&, png] {
        if (VXImportSessionPtr session = handleScanData(library, png)) sessions.push_back(session);
      });
    });
    // Posted after the pages and from the same thread, so the flag is set behind them as long as
    // posted calls run in order.
    postToMain([&] { scanned = true; });
  });
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // An empty queue alone is not enough: it may also be empty between two pages, while the
    // scanner is still at work.
    if (scanned && import->importQueue().operationCount() == 0) loop.quit();
  });
  poll.start(100);
  loop.exec();
  // A joinable thread must be joined before its destruction; it also makes the worker's write to
  // the failure visible to the reads below.
  worker.join();
  const ImportTally tally = tellSessions(sessions, err);
  out << sessions.size() << (sessions.size() == 1 ? " page" : " pages") << " scanned, " << tally.imported
      << (tally.imported == 1 ? " document" : " documents") << " imported\n";
  if (failure) err << failure->message << '\n';
  // A failed scan counts as one more failure: three imported pages and a scan that then broke off
  // are judged as 3 imported and 1 failed.
  return opened->finish(exitCodeOf(tally.imported, tally.failed + (failure ? 1 : 0)), err);
}

// An empty result means the arguments name another command, so the caller can tell this from exit
// code 0.
std::optional<int> runScanCommandLine(const QStringList& arguments) {
  if (!isScanCommand(arguments)) return std::nullopt;
  QTextStream out(stdout);
  QTextStream err(stderr);
  return runScanCommand(arguments, out, err);
}

}  // namespace qd
