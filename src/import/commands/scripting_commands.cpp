#include "import/commands/scripting_commands.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "import/commands/headless_library.h"
#include "import/module/vx_import.h"
#include "library/new_library/create_library.h"
#include "library/new_library/state_create.h"
#include "library/property_list.h"
#include "library/vx_ledra_library.h"
#include "model/document_json.h"
#include "model/document_schema.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/block_operation.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

namespace qd {

namespace {

const QStringList kImportTypes{"url", "path", "json", "mail", "html"};
const QStringList kEntities{"DocumentSchema", "CategorySchema", "ContactSchema", "TagSchema"};
// The date attributes an export may compare: the key is put into the query as a key path,
// so it is never taken from the command line unchecked.
const QStringList kDateKeys{"date", "paymentDate", "dateCreated", "dateUpdated", "importGroupDate", "exchangeRateDate"};

// The day of "2024-03-15", or the day written in a date and time of that form.
std::optional<QDate> parseDay(const QString& text) {
  if (!QDateTime::fromString(text, Qt::ISODateWithMs).isValid() && !QDate::fromString(text, Qt::ISODate).isValid())
    return std::nullopt;
  const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
  if (!day.isValid()) return std::nullopt;
  return day;
}

ScriptingCommand parseImport(const QStringList& args) {
  ImportCommand command;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--library") || arg == QLatin1String("--type")) {
      if (i + 1 >= args.size()) return CommandLineError{arg + QStringLiteral(" needs a value")};
      (arg == QLatin1String("--library") ? command.library : command.type) = args[++i];
    } else if (arg.startsWith(QLatin1String("--"))) {
      return CommandLineError{QStringLiteral("Unknown option %1").arg(arg)};
    } else {
      command.values.append(arg);
    }
  }
  if (!kImportTypes.contains(command.type))
    return CommandLineError{QStringLiteral("--type must be one of %1").arg(kImportTypes.join(QStringLiteral(", ")))};
  if (command.values.isEmpty()) return CommandLineError{QStringLiteral("Nothing to import given")};
  return command;
}

ScriptingCommand parseExport(const QStringList& args) {
  ExportCommand command;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--paid")) {
      command.paid = true;
    } else if (arg == QLatin1String("--confirmed")) {
      command.confirmed = true;
    } else if (arg == QLatin1String("--mark")) {
      command.mark = true;
    } else if (QStringList{"--library", "--entity", "--date-type", "--from", "--to", "--format", "--file"}.contains(arg)) {
      if (i + 1 >= args.size()) return CommandLineError{arg + QStringLiteral(" needs a value")};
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
        command.json = value == QLatin1String("json");
      } else {
        command.file = value;
      }
    } else {
      return CommandLineError{QStringLiteral("Unknown argument %1").arg(arg)};
    }
  }
  return command;
}

// The JSON text a value gives: itself when it starts like JSON, else the file it names.
std::optional<QByteArray> jsonBytes(const QString& value, QTextStream& err) {
  const QString trimmed = value.trimmed();
  if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) return value.toUtf8();
  FileReadError error;
  std::optional<QByteArray> bytes = readWholeFile(QFileInfo(value).absoluteFilePath(), &error);
  if (!bytes) err << "The file " << value << " could not be read: " << error.message << '\n';
  return bytes;
}

// Every value is read before the library opens, so a text that is no JSON stores nothing.
int runJSONImport(const ImportCommand& command, QTextStream& out, QTextStream& err) {
  std::vector<Value> objects;
  for (const QString& value : command.values) {
    const std::optional<QByteArray> bytes = jsonBytes(value, err);
    if (!bytes) return 1;
    JSONParseError error;
    std::optional<Value> json = parseJSON(*bytes, &error);
    if (!json) {
      err << "The JSON could not be read: " << error.message << " at byte " << error.offset << '\n';
      return 1;
    }
    // An export's object carries its documents under "items".
    if (json->isObject() && (*json)[QStringLiteral("items")].isArray()) json = Value((*json)[QStringLiteral("items")]);
    objects.push_back(std::move(*json));
  }
  std::unique_ptr<HeadlessLibrary> opened = HeadlessLibrary::open(command.library, err);
  if (!opened) return 1;
  std::shared_ptr<VXImport> import = opened->importModule(err);
  if (!import) return 1;
  auto session = std::make_shared<VXImportSession>();
  session->setUserNotify(true);
  std::shared_ptr<Operation> completion = import->defaultCompletionOperation(session);
  session->setCompletionOperation(completion);
  import->configure();
  import->kickOffImports();
  for (const Value& json : objects) import->addImportWithJSON(json, session);
  session->setCompletionOperation(nullptr);
  QEventLoop loop;
  auto finished = std::make_shared<BlockOperation>([&loop] { postToMain([&loop] { loop.quit(); }); });
  finished->addDependency(completion);
  import->importQueue().addOperation(completion);
  import->importQueue().addOperation(finished);
  loop.exec();
  out << "Document JSON imported\n";
  return 0;
}

int runImport(const ImportCommand& command, QTextStream& out, QTextStream& err) {
  if (command.type == QLatin1String("json")) return runJSONImport(command, out, err);
  if (command.type != QLatin1String("url") && command.type != QLatin1String("path")) {
    err << "Imports of type " << command.type << " are not available yet\n";
    return 1;
  }
  std::vector<ImportItem> items;
  for (const QString& value : command.values) {
    const QUrl url(value);
    const bool isWebAddress = command.type == QLatin1String("url") && url.isValid() && !url.scheme().isEmpty() &&
                              url.scheme().size() > 1 && !url.isLocalFile();
    if (isWebAddress) {
      items.emplace_back(url);
      continue;
    }
    const QString path = url.isLocalFile() ? url.toLocalFile() : QFileInfo(value).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
      err << "No file at " << value << '\n';
      return 1;
    }
    items.emplace_back(path);
  }
  // The same expansion as the import's own: a folder outside the home folder gives nothing.
  if (importCandidates(items).items.empty()) {
    err << "Nothing to import (folders are imported from inside the home folder only)\n";
    return 1;
  }
  std::unique_ptr<HeadlessLibrary> opened = HeadlessLibrary::open(command.library, err);
  if (!opened) return 1;
  std::shared_ptr<VXImport> import = opened->importModule(err);
  if (!import) return 1;
  import->setAlertHandler([&err](const QString& message, const QString& information) {
    err << message << '\n' << information << '\n';
  });
  auto session = std::make_shared<VXImportSession>();
  session->setUserNotify(true);
  session->setManualMode(true);
  import->configure();
  import->kickOffImports();
  QEventLoop loop;
  bool done = false;
  import->importFiles(items, session, [&] {
    done = true;
    loop.quit();
  });
  if (!done) loop.exec();
  import->importQueue().waitUntilAllOperationsAreFinished();
  out << session->importCount() << (session->importCount() == 1 ? " document" : " documents") << " imported\n";
  return session->errorMessages().isEmpty() ? 0 : 1;
}

int runExport(const ExportCommand& command, QTextStream& out, QTextStream& err) {
  std::unique_ptr<HeadlessLibrary> opened = HeadlessLibrary::open(command.library, err);
  if (!opened) return 1;
  ObjectContext& moc = *opened->library().moc();
  std::optional<Predicate> predicate;
  if (command.entity == QLatin1String("DocumentSchema")) {
    std::vector<Predicate> parts{Predicate::format(QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE)"))};
    if (command.paid) parts.push_back(Predicate::format(QStringLiteral("paymentDate != nil")));
    if (command.confirmed) parts.push_back(Predicate::format(QStringLiteral("confirmed == TRUE")));
    if (command.mark) parts.push_back(Predicate::format(QStringLiteral("star == TRUE")));
    // A day runs from its local start to the start of the next one.
    if (command.to)
      parts.push_back(Predicate::format(QStringLiteral("%K < %@"), {command.dateType, command.to->addDays(1).startOfDay()}));
    if (command.from)
      parts.push_back(Predicate::format(QStringLiteral("%K >= %@"), {command.dateType, command.from->startOfDay()}));
    predicate = Predicate::andPredicate(std::move(parts));
  }
  const std::vector<RecordPtr> records = qyFetch(moc, command.entity, predicate).value_or(std::vector<RecordPtr>{});
  ValueArray items;
  for (const RecordPtr& record : records) {
    if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record))
      items.push_back(command.json ? document->toJSONObject() : document->toPlistObject());
    else if (auto base = std::dynamic_pointer_cast<BaseSchema>(record))
      items.push_back(referenceJSONObject(*base));
  }
  Value result = ValueObject{};
  static const QHash<QString, QString> kTypes{{"CategorySchema", "categories"}, {"ContactSchema", "providers"},
                                              {"TagSchema", "tags"}};
  if (kTypes.contains(command.entity)) result.insert(QStringLiteral("type"), kTypes.value(command.entity));
  result.insert(QStringLiteral("items"), Value(std::move(items)));
  const QByteArray data = command.json ? stableJSONString(result).toUtf8() : writePropertyList(result);
  if (!command.file.isEmpty() && !writeFileAtomically(QFileInfo(command.file).absoluteFilePath(), data)) {
    err << "The export could not be written to " << command.file << '\n';
    return 1;
  }
  out << QString::fromUtf8(data);
  if (!data.endsWith('\n')) out << '\n';
  return 0;
}

}  // namespace

std::optional<ScriptingCommand> parseScriptingCommand(const QStringList& arguments) {
  if (arguments.isEmpty()) return std::nullopt;
  if (arguments.first() == QLatin1String("import")) return parseImport(arguments.mid(1));
  if (arguments.first() == QLatin1String("export")) return parseExport(arguments.mid(1));
  return std::nullopt;
}

int runScriptingCommand(const ScriptingCommand& command, QTextStream& out, QTextStream& err) {
  if (const auto* error = std::get_if<CommandLineError>(&command)) {
    err << error->message << '\n';
    return 2;
  }
  if (const auto* import = std::get_if<ImportCommand>(&command)) return runImport(*import, out, err);
  return runExport(std::get<ExportCommand>(command), out, err);
}

std::optional<int> runScriptingCommandLine(const QStringList& arguments) {
  std::optional<ScriptingCommand> command = parseScriptingCommand(arguments);
  if (!command) return std::nullopt;
  QTextStream out(stdout);
  QTextStream err(stderr);
  return runScriptingCommand(*command, out, err);
}

}  // namespace qd
