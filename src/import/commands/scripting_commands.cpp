#include "import/commands/scripting_commands.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "import/commands/headless_library.h"
#include "import/module/vx_import.h"
#include "import/pasteboard/grand_total_import.h"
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
#include <QFile>
#include <QFileInfo>

namespace qd {

namespace {

// Printed after a mistake on the command line: the one description of both commands.
const char kUsage[] =
    "Usage:\n"
    "  quilldesk import [--library PKG] [--type url|path|json|mail|html] VALUE...\n"
    "  quilldesk export [--library PKG] [--entity DocumentSchema|CategorySchema|ContactSchema|TagSchema]\n"
    "                   [--paid] [--confirmed] [--mark] [--date-type KEY] [--from DATE] [--to DATE]\n"
    "                   [--format json|plist] [--file FILE]\n"
    "  quilldesk export [--library PKG] [the filters above] --format xlsx|pdf|datev|csv --out PATH\n"
    "                   [--grouped] [--sign] [--stamped] [--duplex] [--paper NAME] [--columns FILE]\n"
    "    xlsx: the export columns (--columns: a saved column list for this run), one sheet or one per\n"
    "          category (--grouped), amounts of debits negative with --sign\n"
    "    pdf:  the stored PDFs joined, or stamped copies on paper NAME (A4, Letter, ...) with --stamped;\n"
    "          --duplex makes every document start on an odd page\n"
    "    datev: the DATEV package (ZIP) of the documents with amount, date and stored PDF\n"
    "    csv:  the export columns as a CSV table (--sign, --columns as for xlsx)\n"
    "  quilldesk export [--library PKG] [the filters above] --format folder|zip --out PATH\n"
    "                   [--outputs csv,json,xlsx,pdf,originals,datev] [--pdf-mode single|per-document]\n"
    "                   [the options of xlsx and pdf]\n"
    "    the batch export into a folder or one ZIP archive; without --outputs the outputs this\n"
    "    device's export window chose\n";

const QStringList kImportTypes{"url", "path", "json", "mail", "html"};
const QStringList kEntities{"DocumentSchema", "CategorySchema", "ContactSchema", "TagSchema"};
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
        command.json = value == QLatin1String("json");
        command.fileFormat = kFileFormats.contains(value) ? value : QString();
      } else if (arg == QLatin1String("--out")) {
        command.out = value;
      } else if (arg == QLatin1String("--paper")) {
        command.paper = value;
      } else if (arg == QLatin1String("--columns")) {
        command.columns = value;
      } else if (arg == QLatin1String("--outputs")) {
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
        command.file = value;
      }
    } else {
      return CommandLineError{QStringLiteral("Unknown argument %1").arg(arg)};
    }
  }
  if (!command.fileFormat.isEmpty() && command.entity != QLatin1String("DocumentSchema"))
    return CommandLineError{QStringLiteral("--format %1 exports documents only").arg(command.fileFormat)};
  if (!command.fileFormat.isEmpty() && command.out.isEmpty())
    return CommandLineError{QStringLiteral("--format %1 needs --out PATH").arg(command.fileFormat)};
  return command;
}

DocumentFileExporter& documentFileExporter() {
  static DocumentFileExporter exporter;
  return exporter;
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

// Queues the session's imports, lets them run and prints what failed. The exit code.
int runSessionImports(const QString& libraryPath, const std::function<void(VXImport&, const VXImportSessionPtr&)>& queue,
                      QTextStream& err, int* imported = nullptr) {
  std::unique_ptr<HeadlessLibrary> opened = HeadlessLibrary::open(libraryPath, err);
  if (!opened) return 1;
  std::shared_ptr<VXImport> import = opened->importModule(err);
  if (!import) return 1;
  auto session = std::make_shared<VXImportSession>();
  session->setUserNotify(true);
  std::shared_ptr<Operation> completion = import->defaultCompletionOperation(session);
  session->setCompletionOperation(completion);
  import->configure();
  import->kickOffImports();
  queue(*import, session);
  session->setCompletionOperation(nullptr);
  QEventLoop loop;
  auto finished = std::make_shared<BlockOperation>([&loop] { postToMain([&loop] { loop.quit(); }); });
  finished->addDependency(completion);
  import->importQueue().addOperation(completion);
  import->importQueue().addOperation(finished);
  loop.exec();
  if (imported) *imported = session->importCount();
  for (const QString& line : session->errorMessages()) err << line << '\n';
  return opened->finish(session->errorMessages().isEmpty() ? 0 : 1, err);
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
  const int code = runSessionImports(command.library, [&](VXImport& import, const VXImportSessionPtr& session) {
    for (const Value& json : objects) import.addImportWithJSON(json, session);
  }, err);
  if (code == 0) out << "Document JSON imported\n";
  return code;
}

// Mail messages and HTML in memory: each value is the text itself, or "-" for standard input.
int runDataImport(const ImportCommand& command, QTextStream& out, QTextStream& err) {
  const QString type = command.type == QLatin1String("mail") ? QStringLiteral("message/rfc822") : QStringLiteral("text/html");
  std::vector<QByteArray> items;
  for (const QString& value : command.values) {
    if (value != QLatin1String("-")) {
      items.push_back(value.toUtf8());
      continue;
    }
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
      err << "Standard input could not be read\n";
      return 1;
    }
    items.push_back(input.readAll());
  }
  int imported = 0;
  const int code = runSessionImports(command.library, [&](VXImport& import, const VXImportSessionPtr& session) {
    for (const QByteArray& data : items) import.addImportWithData(data, type, session);
  }, err, &imported);
  out << imported << (imported == 1 ? " document" : " documents") << " imported\n";
  return code;
}

// GrandTotal exports, when every value names one; nothing when any value is something else.
std::optional<int> runGrandTotalImport(const ImportCommand& command, QTextStream& out, QTextStream& err) {
  if (command.values.isEmpty()) return std::nullopt;
  std::vector<Value> exports;
  for (const QString& value : command.values) {
    const QUrl url(value);
    const QString path = url.isLocalFile() ? url.toLocalFile() : QFileInfo(value).absoluteFilePath();
    if (!QFileInfo(path).isFile()) return std::nullopt;
    std::optional<Value> records = grandTotalExportInFile(path);
    if (!records) return std::nullopt;
    exports.push_back(std::move(*records));
  }
  const int code = runSessionImports(command.library, [&](VXImport& import, const VXImportSessionPtr& session) {
    for (const Value& records : exports) importFromGrandTotal(import, records, session);
  }, err);
  if (code == 0) out << "GrandTotal invoices imported\n";
  return code;
}

int runImport(const ImportCommand& command, QTextStream& out, QTextStream& err) {
  if (command.type == QLatin1String("json")) return runJSONImport(command, out, err);
  if (command.type != QLatin1String("mail") && command.type != QLatin1String("html"))
    if (std::optional<int> code = runGrandTotalImport(command, out, err)) return *code;
  if (command.type == QLatin1String("mail") || command.type == QLatin1String("html")) return runDataImport(command, out, err);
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
  return opened->finish(session->errorMessages().isEmpty() ? 0 : 1, err);
}

int runExport(const ExportCommand& command, QTextStream& out, QTextStream& err,
              const DocumentFileExporter& exporter = documentFileExporter()) {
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
  if (!command.fileFormat.isEmpty()) {
    if (!exporter) {
      err << "Exports of format " << command.fileFormat << " are not available in this program\n";
      return 1;
    }
    std::vector<std::shared_ptr<DocumentSchema>> documents;
    for (const RecordPtr& record : records)
      if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) documents.push_back(std::move(document));
    sortForFileExport(documents);
    return exporter(command, opened->library(), documents, out, err);
  }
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
  return opened->finish(0, err);
}

}  // namespace

void sortForFileExport(std::vector<std::shared_ptr<DocumentSchema>>& documents) {
  std::stable_sort(documents.begin(), documents.end(), [](const auto& a, const auto& b) {
    const std::optional<QDateTime> dateA = a->date(QStringLiteral("date"));
    const std::optional<QDateTime> dateB = b->date(QStringLiteral("date"));
    if (dateA.has_value() != dateB.has_value()) return dateA.has_value();
    if (dateA && *dateA != *dateB) return *dateA < *dateB;
    return a->uid() < b->uid();
  });
}

int runDocumentFileCommand(const ExportCommand& command, const DocumentFileExporter& exporter, QTextStream& out,
                           QTextStream& err) {
  return runExport(command, out, err, exporter);
}

void setDocumentFileExporter(DocumentFileExporter exporter) { documentFileExporter() = std::move(exporter); }

std::optional<ScriptingCommand> parseScriptingCommand(const QStringList& arguments) {
  if (arguments.isEmpty()) return std::nullopt;
  if (arguments.first() == QLatin1String("import")) return parseImport(arguments.mid(1));
  if (arguments.first() == QLatin1String("export")) return parseExport(arguments.mid(1));
  return std::nullopt;
}

int runScriptingCommand(const ScriptingCommand& command, QTextStream& out, QTextStream& err) {
  if (const auto* error = std::get_if<CommandLineError>(&command)) {
    err << error->message << '\n' << kUsage;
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
