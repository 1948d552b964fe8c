#include "app/delegate/scripting_client.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/delegate/bus_names.h"
#include "app/delegate/scripting_service.h"
#include "app/delegate/single_instance.h"
#include "import/commands/scripting_commands.h"

namespace qd {

namespace {

// An import of many files takes as long as it takes; the service replies when it is done.
constexpr int kNoTimeout = 0x7fffffff;

QString absolute(const QString& path) { return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath(); }

QString openLibraryOf(QDBusConnection bus) {
  QDBusMessage get = QDBusMessage::createMethodCall(kApplicationId, kScriptingPath,
                                                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << kScriptingInterface << QStringLiteral("Library");
  const QDBusReply<QVariant> reply = bus.call(get);
  return reply.isValid() ? reply.value().toString() : QString();
}

bool namesOpenLibrary(const QString& given, const QString& open) {
  return !open.isEmpty() && (given.isEmpty() || QFileInfo(given).canonicalFilePath() == open);
}

std::optional<QString> standardInput(QTextStream& err) {
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = input.read(kMaximumScriptingBytes + 1);
  if (bytes.size() > kMaximumScriptingBytes) {
    err << "Standard input exceeds 64 MiB\n";
    return std::nullopt;
  }
  return QString::fromUtf8(bytes);
}

// The values as the service reads them: file paths absolute, "-" replaced by standard input.
// Files and folders are checked here, as the command checks them before it opens a library,
// so that a mistake is named as the caller gave it. The exit code when the import cannot run.
std::variant<QStringList, int> importValues(const ImportCommand& command, QTextStream& err) {
  QStringList values;
  if (command.type == QLatin1String("url") || command.type == QLatin1String("path")) {
    const std::variant<FileImportItems, int> checked = fileImportItems(command, err);
    if (const int* code = std::get_if<int>(&checked)) return *code;
    for (const ImportItem& item : std::get<FileImportItems>(checked).items)
      values << (std::holds_alternative<QUrl>(item) ? std::get<QUrl>(item).toString() : std::get<QString>(item));
    return values;
  }
  for (const QString& value : command.values) {
    if (value == QLatin1String("-")) {
      std::optional<QString> input = standardInput(err);
      if (!input) return kExitFailed;
      values << *input;
    } else if (QFileInfo::exists(value)) {
      // A JSON, mail or HTML value that names a file is read from it, in the service's folder.
      if (!openNamedFile(value, err)) return kExitFailed;
      values << absolute(value);
    } else {
      values << value;
    }
  }
  return values;
}

QVariantMap exportArguments(const ExportCommand& command) {
  QVariantMap arguments{{QStringLiteral("entity"), command.entity},
                        {QStringLiteral("dateType"), command.dateType},
                        {QStringLiteral("format"), command.fileFormat.isEmpty()
                                                       ? QString(command.json ? "json" : "plist")
                                                       : command.fileFormat}};
  const std::pair<const char*, bool> flags[] = {{"paid", command.paid},       {"confirmed", command.confirmed},
                                                {"mark", command.mark},       {"grouped", command.grouped},
                                                {"sign", command.sign},       {"stamped", command.stamped},
                                                {"duplex", command.duplex}};
  for (const auto& [key, on] : flags)
    if (on) arguments.insert(QString::fromLatin1(key), true);
  if (command.from) arguments.insert(QStringLiteral("from"), command.from->toString(Qt::ISODate));
  if (command.to) arguments.insert(QStringLiteral("to"), command.to->toString(Qt::ISODate));
  const std::pair<const char*, QString> paths[] = {
      {"file", command.file}, {"out", command.out}, {"columns", command.columns}};
  for (const auto& [key, path] : paths)
    if (!path.isEmpty()) arguments.insert(QString::fromLatin1(key), absolute(path));
  if (!command.paper.isEmpty()) arguments.insert(QStringLiteral("paper"), command.paper);
  if (!command.outputs.isEmpty()) arguments.insert(QStringLiteral("outputs"), command.outputs.join(QLatin1Char(',')));
  if (!command.pdfMode.isEmpty()) arguments.insert(QStringLiteral("pdfMode"), command.pdfMode);
  return arguments;
}

// Prints what the command printed in the service: its standard output and its standard
// error, from a reply or from an error (message, then the output). The command's exit code.
int printedReply(const QDBusMessage& reply, QTextStream& out, QTextStream& err) {
  if (reply.type() == QDBusMessage::ReplyMessage) {
    out << reply.arguments().value(0).toString();
    err << reply.arguments().value(1).toString();
    return kExitDone;
  }
  out << reply.arguments().value(1).toString();
  if (const QString message = reply.errorMessage(); !message.isEmpty()) err << message << '\n';
  if (reply.errorName() == kScriptingSomeRefusedError) return kExitSomeFailed;
  return reply.errorName() == kScriptingUsageError ? kExitUsage : kExitFailed;
}

}  // namespace

std::optional<int> forwardScriptingCommand(QDBusConnection bus, const QStringList& arguments, QTextStream& out,
                                           QTextStream& err) {
  const std::optional<ScriptingCommand> command = parseScriptingCommand(arguments);
  if (!command || !isApplicationNameOwned(bus)) return std::nullopt;
  const auto* import = std::get_if<ImportCommand>(&*command);
  const auto* exporting = std::get_if<ExportCommand>(&*command);
  if (!import && !exporting) return std::nullopt;  // help and mistakes are answered here
  if (!namesOpenLibrary(import ? import->library : exporting->library, openLibraryOf(bus))) return std::nullopt;
  QDBusMessage call;
  if (import) {
    const std::variant<QStringList, int> values = importValues(*import, err);
    if (const int* code = std::get_if<int>(&values)) return *code;
    call = QDBusMessage::createMethodCall(kApplicationId, kScriptingPath, kScriptingInterface, QStringLiteral("Import"));
    call << import->type << std::get<QStringList>(values);
  } else {
    call = QDBusMessage::createMethodCall(kApplicationId, kScriptingPath, kScriptingInterface, QStringLiteral("Export"));
    call << exportArguments(*exporting);
  }
  return printedReply(bus.call(call, QDBus::Block, kNoTimeout), out, err);
}

}  // namespace qd
