// The program's scripting commands, run from the shell without a window:
//
//   quilldesk import [--library PKG] [--type url|path|json|mail|html] VALUE...
//   quilldesk export [--library PKG] [--entity DocumentSchema|CategorySchema|ContactSchema|TagSchema]
//                    [--paid] [--confirmed] [--mark] [--date-type KEY] [--from DATE] [--to DATE]
//                    [--format json|plist] [--file FILE]
//   quilldesk export [--library PKG] [the filters above] --format xlsx|pdf|datev|csv --out PATH
//                    [--grouped] [--sign] [--stamped] [--duplex] [--paper NAME] [--columns FILE]
//   quilldesk export [--library PKG] [the filters above] --format folder|zip --out PATH
//                    [--outputs csv,json,xlsx,pdf,originals,datev] [--pdf-mode single|per-document]
//                    [the writers' options above]
//
// Each opens the library headless (without --library the one used last), does its work, lets
// the import queue finish and closes it. Only an import makes a new library, at a path where
// none exists yet, with the defaults of the user's region; an export refuses a missing one. A library another instance holds open is refused, never opened twice. An
// import of type json takes each VALUE as JSON text, or as the name of a file holding it: a
// document object, an array of them, or an export's object with its "items"; one of type
// mail or html takes each VALUE as a mail message or HTML text, or as the name of a file
// holding it; with all three "-" is standard input. When every VALUE names a GrandTotal export (a property list of invoice records), the
// invoices are imported from it. `import --help` and `export --help` print each command's usage.
//
// Main thread, with a running Qt application.

#ifndef QUILLDESK_IMPORT_COMMANDS_SCRIPTING_COMMANDS_H_
#define QUILLDESK_IMPORT_COMMANDS_SCRIPTING_COMMANDS_H_

#include "import/module/import_candidates.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <variant>

namespace qd {

struct ImportCommand {
  QString library;
  QString type = QStringLiteral("url");
  QStringList values;
};

struct ExportCommand {
  QString library;
  QString entity = QStringLiteral("DocumentSchema");
  bool paid = false;
  bool confirmed = false;
  bool mark = false;
  QString dateType = QStringLiteral("date");
  // Calendar days, both included: a record counts by the local day of its date.
  std::optional<QDate> from;
  std::optional<QDate> to;
  bool json = false;  // else an XML property list
  QString file;
  // A file format (xlsx, pdf, datev, csv, folder, zip) written to `out` by the installed file exporter;
  // empty for the JSON and property-list exports.
  QString fileFormat;
  QString out;
  bool grouped = false;
  bool sign = false;
  bool stamped = false;
  bool duplex = false;
  QString paper;
  QString columns;
  // folder and zip: the outputs to write; empty: this device's switches.
  QStringList outputs;
  QString pdfMode;  // single or per-document; empty: the user default
};

struct CommandLineError {
  QString message;
  QString usage;  // the help of the command the mistake was made in
};

// `import --help` or `export --help`: the command's help, printed on standard output.
struct HelpRequest {
  QString text;
};

using ScriptingCommand = std::variant<ImportCommand, ExportCommand, CommandLineError, HelpRequest>;

// The exit codes of the commands.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;      // nothing done, said on err
inline constexpr int kExitUsage = 2;       // a bad command line
inline constexpr int kExitSomeFailed = 3;  // some of the items done, others failed (each said on err)

// The one rule of every command that works through items (files, pages, outputs): all done
// (or nothing asked) 0, some done and some failed 3, failures and nothing done 1.
int exitCodeOf(int64_t done, int64_t failed);

class VXLedraLibrary;
class DocumentSchema;

// Writes the selected documents (ordered by date, undated last, then uid) in the command's
// file format; the program installs it. Returns the exit code.
using DocumentFileExporter =
    std::function<int(const ExportCommand& command, VXLedraLibrary& library,
                      const std::vector<std::shared_ptr<DocumentSchema>>& documents, QTextStream& out, QTextStream& err)>;
void setDocumentFileExporter(DocumentFileExporter exporter);
// By date, undated last, then by uid, so the same selection always gives the same file.
void sortForFileExport(std::vector<std::shared_ptr<DocumentSchema>>& documents);

// Opens the command's library, selects its documents and hands them to exporter.
int runDocumentFileCommand(const ExportCommand& command, const DocumentFileExporter& exporter, QTextStream& out,
                           QTextStream& err);

class VXImportSession;
using VXImportSessionPtr = std::shared_ptr<VXImportSession>;
// What the import sessions of a command did: each warning and each failure a line on err.
struct ImportTally {
  int64_t imported = 0;
  int64_t failed = 0;
};
ImportTally tellSessions(const std::vector<VXImportSessionPtr>& sessions, QTextStream& err);

// The progress line of a file import on a terminal: how many of the total are done, and the
// name of the file begun last, cut so that the line stays one line of a terminal.
QString importProgressText(const VXImportSession& session, size_t total);

// The arguments with each "--name=value" written as "--name" "value", the two forms a shell
// user writes; every command reads its options from this.
QStringList withOptionValuesApart(const QStringList& arguments);

// The files, folders and web addresses of an import of type url or path, with the number of
// files the folders give; an exit code, said on err, for a value that names nothing to import
// (checked before any library opens).
struct FileImportItems {
  std::vector<ImportItem> items;
  size_t candidates = 0;
};
std::variant<FileImportItems, int> fileImportItems(const ImportCommand& command, QTextStream& err);

// The file a value of type json, mail or html names, open for reading; null, said on err as
// the import says it, when it cannot be read (a folder, a file without the right to read it).
std::unique_ptr<QFile> openNamedFile(const QString& value, QTextStream& err);

// Nothing when the arguments (without the program name) name no scripting command.
std::optional<ScriptingCommand> parseScriptingCommand(const QStringList& arguments);

// The arguments of an export (without "export"), read as export reads them but without
// refusing options its format has no use for: for commands that add options of their own
// to the export's selection (the report takes --columns and --paper for its PDF).
ScriptingCommand parseExportSelection(const QStringList& arguments);

// One of the exit codes above. Results go to out, refusals, warnings and errors to err.
int runScriptingCommand(const ScriptingCommand& command, QTextStream& out, QTextStream& err);

// The entry of main(): nothing when the arguments name no scripting command.
std::optional<int> runScriptingCommandLine(const QStringList& arguments);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_COMMANDS_SCRIPTING_COMMANDS_H_
