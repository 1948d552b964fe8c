/*
 * Adds, lists or removes the watched folders of a library from the shell. The arguments are parsed
 * into one command value first, so a bad command line or a help request ends before any library is
 * opened. The library is then opened headless, one of the three actions works on its source
 * records, and the action's exit code passes through the library's finish step. Adding is the long
 * path: it registers the folder, starts the import, runs an event loop until the work has drained,
 * and tallies the sessions collected on the way.
 */
#include "import/commands/watch_command.h"

#include "import/commands/headless_library.h"
#include "import/commands/scripting_commands.h"
#include "import/module/source_file_removal.h"
#include "import/sources/source_folder.h"
#include "import/sources/vx_sources.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace qd {

namespace {

// Goes to standard output when asked for with --help, and to standard error after the message for
// a bad command line.
const char kWatchUsage[] =
    "Usage:\n"
    "  quilldesk watch [--library PKG] [--delete-after-import] FOLDER\n"
    "  quilldesk watch [--library PKG] --list\n"
    "  quilldesk watch [--library PKG] --remove FOLDER\n"
    "\n"
    "Adds a watched folder of this device and imports what it holds (a library kept open with\n"
    "quilldesk --open PKG goes on importing what arrives there), lists this device's watched\n"
    "folders, or removes one.\n"
    "\n"
    "Options:\n"
    "  --library PKG          the library; without it the library used last. A path where no\n"
    "                         library exists yet gets a new one when a FOLDER is added.\n"
    "  --delete-after-import  the folder's files go once they are imported.\n"
    "  --list                 prints the watched folders, one a line.\n"
    "  --remove FOLDER        stops watching FOLDER.\n"
    "  --verbose              shows the whole log on standard error.\n"
    "  --help                 shows this help.\n"
    "\n"
    "Prints \"Watching FOLDER; N documents imported\" on standard output, one line per refused file\n"
    "with its reason on standard error. Exit codes: 0 done, 1 failed (said on standard error) or\n"
    "every file refused, 2 a bad command line, 3 some files imported and some refused.\n"
    "\n"
    "Examples:\n"
    "  quilldesk watch ~/Scans\n"
    "  quilldesk watch --library ~/Books.quilldesk --delete-after-import ~/Downloads/Invoices\n";

struct WatchCommand {
  QString library;
  // The folder to add or to remove, as typed. Empty only together with list or help, since parse
  // refuses everything else without a folder.
  QString folder;
  bool deleteAfterImport = false;
  bool list = false;
  bool remove = false;
  bool help = false;
};

// Reads the arguments left to right and returns nothing once a mistake has been said on err.
// --help returns at once, so whatever follows it is not checked.
std::optional<WatchCommand> parse(const QStringList& args, QTextStream& err) {
  WatchCommand command;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--help")) {
      command.help = true;
      return command;
    }
    if (arg == QLatin1String("--verbose")) continue;  // read by main()
    if (arg == QLatin1String("--library") || arg == QLatin1String("--remove")) {
      if (i + 1 >= args.size()) {
        err << arg << " needs a value\n" << kWatchUsage;
        return std::nullopt;
      }
      // --remove takes its folder as its value, so both adding and removing leave the path in the
      // same field and this flag tells them apart.
      if (arg == QLatin1String("--remove")) command.remove = true;
      (arg == QLatin1String("--library") ? command.library : command.folder) = args[++i];
    } else if (arg == QLatin1String("--delete-after-import")) {
      command.deleteAfterImport = true;
    } else if (arg == QLatin1String("--list")) {
      command.list = true;
    } else if (arg.startsWith(QLatin1String("--")) || !command.folder.isEmpty()) {
      // Reached by an unknown option and also by a second folder: in "watch A B", A fills the
      // folder and B is refused here.
      err << "Unknown argument " << arg << '\n' << kWatchUsage;
      return std::nullopt;
    } else {
      command.folder = arg;
    }
  }
  if (!command.list && command.folder.isEmpty()) {
    err << "Give a FOLDER to watch, --list or --remove FOLDER\n" << kWatchUsage;
    return std::nullopt;
  }
  return command;
}

// Compares the stored path as exact text, so callers pass a path that went through
// standardizedFolderPath. Returns null when no active source has it.
std::shared_ptr<SourceSchema> liveSourceAt(VXLedraLibrary& library, const QString& path) {
  for (const std::shared_ptr<SourceSchema>& source : SourceSchema::qyAllActiveWithMoc(*library.moc()))
    if (source->text(QStringLiteral("folderPath")) == path) return source;
  return nullptr;
}

// Runs events until the folders' present files are imported.
void waitUntilSettled(VXSources& sources, VXImport& import) {
  // A nested loop keeps this thread handling events while the caller waits, and returns only when
  // the poll below quits it.
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // All three must hold in the same tick: no source still settling, an empty import queue, and
    // no source file waiting to be removed. Quitting earlier could end the command with files half
    // handled.
    if (!sources.isSettling() && import.importQueue().operationCount() == 0 && !sourceFileRemovalsPending())
      loop.quit();
  });
  poll.start(100);
  loop.exec();
  // The batches' completions save on the main queue.
  QEventLoop().processEvents();
}

int addFolder(HeadlessLibrary& opened, const WatchCommand& command, QTextStream& out, QTextStream& err) {
  const QString path = standardizedFolderPath(command.folder);
  if (!QFileInfo(path).isDir()) {
    err << "No folder at " << command.folder << '\n';
    return 1;
  }
  std::shared_ptr<VXImport> import = opened.importModule(err);
  std::shared_ptr<VXSources> sources = VXSources::of(opened.library());
  if (!import || !sources) return 1;
  // Opening the library passes over all of its watched folders; the command tells of this one.
  std::vector<VXImportSessionPtr> sessions;
  // Installed before the folder is added and the imports start, so that no pass over this folder
  // is missed in the tally.
  sources->setPassListener(
      [&sessions, path](const SourceSchema& source, const QStringList&, const VXImportSessionPtr& session) {
        if (source.text(QStringLiteral("folderPath")) == path) sessions.push_back(session);
      });
  if (liveSourceAt(opened.library(), path)) {
    // Not an error: the command goes on and imports what the folder holds now, as for a new one.
    out << "Already watched: " << path << '\n';
  } else if (std::optional<QString> refusal = sources->addTrackedFolder(path, true, command.deleteAfterImport)) {
    err << *refusal << '\n';
    return 1;
  }
  import->configure();
  import->kickOffImports();
  waitUntilSettled(*sources, *import);
  const ImportTally tally = tellSessions(sessions, err);
  out << "Watching " << path << "; " << tally.imported << (tally.imported == 1 ? " document" : " documents")
      << " imported\n";
  // For example, 3 imported and 1 failed give 3, none imported and 2 failed give 1, and an empty
  // folder gives 0.
  return exitCodeOf(tally.imported, tally.failed);
}

// Does not ask whether the folder still exists on disk, so one that has been deleted or unmounted
// can still be taken off the list.
int removeFolder(HeadlessLibrary& opened, const WatchCommand& command, QTextStream& out, QTextStream& err) {
  const QString path = standardizedFolderPath(command.folder);
  std::shared_ptr<SourceSchema> source = liveSourceAt(opened.library(), path);
  if (!source) {
    err << "No watched folder at " << path << '\n';
    return 1;
  }
  // The record is marked as deleted rather than erased, and the save that follows writes the mark
  // to the library.
  source->setQyIsDeleted(true);
  opened.library().saveDocument();
  out << "No longer watching " << path << '\n';
  return 0;
}

void listFolders(HeadlessLibrary& opened, QTextStream& out) {
  for (const std::shared_ptr<SourceSchema>& source : SourceSchema::qyAllActiveWithMoc(*opened.library().moc())) {
    out << source->text(QStringLiteral("folderPath")).value_or(QString());
    // A tab separates the path from the mark, so a script can split the line even when the path
    // holds spaces.
    if (source->flag(QStringLiteral("deleteAfterImport"))) out << "\tdelete-after-import";
    out << '\n';
  }
}

}  // namespace

bool isWatchCommand(const QStringList& arguments) {
  return !arguments.isEmpty() && arguments.first() == QLatin1String("watch");
}

int runWatchCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  // Drops the leading "watch" and splits "--library=PKG" into two arguments, the only form parse
  // understands.
  const std::optional<WatchCommand> command = parse(withOptionValuesApart(arguments.mid(1)), err);
  if (!command) return 2;
  if (command->help) {
    out << kWatchUsage;
    return 0;
  }
  // Only adding a folder imports, and only an import makes a library.
  const bool adds = !command->list && !command->remove;
  std::unique_ptr<HeadlessLibrary> opened = HeadlessLibrary::open(
      command->library, adds ? HeadlessLibrary::Missing::create : HeadlessLibrary::Missing::refuse, err);
  if (!opened) return 1;
  // Tested before remove, so --list wins when both are given.
  if (command->list) {
    listFolders(*opened, out);
    return opened->finish(0, err);
  }
  // The action runs while the argument is being evaluated, so its work is over before finish is
  // called with its exit code.
  return opened->finish(command->remove ? removeFolder(*opened, *command, out, err) : addFolder(*opened, *command, out, err),
                        err);
}

// The text streams buffer their output and flush it when they are destroyed on return.
std::optional<int> runWatchCommandLine(const QStringList& arguments) {
  if (!isWatchCommand(arguments)) return std::nullopt;
  QTextStream out(stdout);
  QTextStream err(stderr);
  return runWatchCommand(arguments, out, err);
}

}  // namespace qd
