/*
 * Serves export and import calls from the session bus by turning each into a command line and
 * running it as the command line tool would. Export and Import check their arguments inside the
 * bus call and answer a bad one at once with an error. Accepted calls go through runLater, which
 * delays the reply, leaves the bus's dispatch and runs the parsed command from the event loop. The
 * exit code then decides between a normal reply and one of three error names. The open library is
 * fetched through openLibrary_ each time it is needed, so a library opened or closed meanwhile is
 * noticed.
 */
#include "app/delegate/scripting_service.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QTimer>

#include "app/delegate/application_service.h"
#include "app/delegate/bus_names.h"
#include "foundation/logger.h"
#include "import/commands/scripting_commands.h"
#include "library/vx_ledra_library.h"

namespace qd {

namespace {

// One bus argument: its key in the map, the flag it becomes, and the kind that decides which value
// type is accepted and whether a value follows the flag.
struct Option {
  const char* key;
  const char* flag;
  enum Kind { boolean, text, path } kind;
};

// The keys are unique, so a lookup finds at most one entry. The flags have to be ones the export
// command's parser accepts, since the resulting line goes through that parser.
const Option kExportOptions[] = {
    {"entity", "--entity", Option::text},     {"paid", "--paid", Option::boolean},
    {"confirmed", "--confirmed", Option::boolean}, {"mark", "--mark", Option::boolean},
    {"dateType", "--date-type", Option::text}, {"from", "--from", Option::text},
    {"to", "--to", Option::text},             {"format", "--format", Option::text},
    {"file", "--file", Option::path},         {"out", "--out", Option::path},
    {"grouped", "--grouped", Option::boolean}, {"sign", "--sign", Option::boolean},
    {"stamped", "--stamped", Option::boolean}, {"duplex", "--duplex", Option::boolean},
    {"paper", "--paper", Option::text},       {"columns", "--columns", Option::path},
    {"outputs", "--outputs", Option::text},   {"pdfMode", "--pdf-mode", Option::text},
};

}  // namespace

// The map is walked in key order and the first bad entry ends the conversion, with its reason in
// refusal. For example, entity "A" with paid false gives: export --entity A. With paid true it
// gives: export --entity A --paid.
std::optional<QStringList> exportCommandLine(const QVariantMap& arguments, QString* refusal) {
  QStringList line{QStringLiteral("export")};
  for (auto it = arguments.begin(); it != arguments.end(); ++it) {
    const Option* option = nullptr;
    for (const Option& candidate : kExportOptions)
      if (it.key() == QLatin1String(candidate.key)) option = &candidate;
    if (!option) {
      *refusal = QStringLiteral("Unknown argument %1").arg(it.key());
      return std::nullopt;
    }
    const QVariant& value = it.value();
    if (option->kind == Option::boolean) {
      if (value.metaType().id() != QMetaType::Bool) {
        *refusal = QStringLiteral("%1 must be a boolean").arg(it.key());
        return std::nullopt;
      }
      // A boolean flag takes no value, so false is expressed by leaving the flag out.
      if (value.toBool()) line << QString::fromLatin1(option->flag);
      continue;
    }
    if (value.metaType().id() != QMetaType::QString) {
      *refusal = QStringLiteral("%1 must be a string").arg(it.key());
      return std::nullopt;
    }
    // "-" counts as a relative path too, so standard input or output cannot be named through a
    // path option.
    if (option->kind == Option::path && QFileInfo(value.toString()).isRelative()) {
      *refusal = QStringLiteral("%1 must be an absolute path").arg(it.key());
      return std::nullopt;
    }
    line << QString::fromLatin1(option->flag) << value.toString();
  }
  return line;
}

ScriptingService::ScriptingService(OpenLibrary openLibrary, QObject* parent)
    : QObject(parent), openLibrary_(std::move(openLibrary)) {}

bool ScriptingService::registerOn(QDBusConnection bus) {
  // Only slots marked scriptable are exported, which keeps other slots of the object off the bus;
  // the Library property comes with ExportAllProperties.
  if (bus.registerObject(kScriptingPath, this,
                         QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties))
    return true;
  LumoLogger::log().warn(QStringLiteral("The scripting object could not be registered on the bus"));
  return false;
}

QString ScriptingService::library() const {
  std::shared_ptr<VXLedraLibrary> open = openLibrary_ ? openLibrary_() : nullptr;
  // The canonical path has symbolic links resolved, so two spellings of one folder compare equal.
  return open ? QFileInfo(open->fileURL().toLocalFile()).canonicalFilePath() : QString();
}

QString ScriptingService::Export(const QVariantMap& arguments, QString&) {
  LumoLogger::log().trace(QStringLiteral("Export Command called from %1")
                              .arg(callerProcessName(connection(), message().service())));
  QString refusal;
  std::optional<QStringList> line = exportCommandLine(arguments, &refusal);
  if (!line) {
    sendErrorReply(kScriptingUsageError, refusal);
    return {};
  }
  runLater(*line);
  return {};
}

QString ScriptingService::Import(const QString& type, const QStringList& values, QString&) {
  LumoLogger::log().trace(QStringLiteral("Import Command called from %1")
                              .arg(callerProcessName(connection(), message().service())));
  qsizetype bytes = 0;
  for (const QString& value : values) {
    // QString holds UTF-16, two bytes a unit, so the 64 MiB limit is reached at 33,554,432 units
    // over all values together. Exactly that many still pass.
    bytes += value.size() * 2;
    // Standard input is the caller's: it sends what it read in place of "-".
    if (value == QLatin1String("-")) {
      sendErrorReply(kScriptingUsageError, QStringLiteral("\"-\" cannot be read here: send the text itself"));
      return {};
    }
  }
  if (bytes > kMaximumScriptingBytes) {
    sendErrorReply(kScriptingUsageError, QStringLiteral("The values exceed 64 MiB"));
    return {};
  }
  runLater(QStringList{QStringLiteral("import"), QStringLiteral("--type"), type} + values);
  return {};
}

void ScriptingService::runLater(const QStringList& commandLine) {
  // Qt now ignores what the slot returns, so the empty strings from Export and Import are never
  // sent. The connection and message are copied here because QDBusContext offers them only while
  // the call is being handled.
  setDelayedReply(true);
  QDBusConnection bus = connection();
  QDBusMessage call = message();
  // Out of the bus's dispatch: an import runs the event loop until it has finished.
  QTimer::singleShot(0, this, [this, bus, call, commandLine]() mutable {
    // Checked when the command is about to run, not when the call arrived, since the library may
    // have been closed in between.
    if (!openLibrary_ || !openLibrary_()) {
      bus.send(call.createErrorReply(kScriptingFailedError, QStringLiteral("No library is open")));
      return;
    }
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const std::optional<ScriptingCommand> command = parseScriptingCommand(commandLine);
    const int code = command ? runScriptingCommand(*command, out, err) : kExitUsage;
    out.flush();
    err.flush();
    // The command has already run at this point: only its printed text is withheld, and what it
    // did stays done.
    if ((outText.size() + errText.size()) * 2 > kMaximumScriptingBytes) {
      bus.send(call.createErrorReply(kScriptingFailedError, QStringLiteral("The result exceeds 64 MiB: write it with file")));
      return;
    }
    if (code == kExitDone) {
      bus.send(call.createReply(QVariantList{outText, errText}));
      return;
    }
    const QString name = code == kExitUsage       ? kScriptingUsageError
                         : code == kExitSomeFailed ? kScriptingSomeRefusedError
                                                   : kScriptingFailedError;
    QDBusMessage error = call.createErrorReply(name, errText.trimmed());
    // The output follows the message as the error's second argument, so a caller still learns what
    // was done before the failure.
    error << outText;
    bus.send(error);
  });
}

}  // namespace qd
