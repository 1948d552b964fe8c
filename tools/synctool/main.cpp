// quilldesk-synctool: looks into and makes a library package's sync files by hand.
//
//   quilldesk-synctool init PKG              a new package: info.json and an empty first
//                                            transaction file
//   quilldesk-synctool decode FILE           a transaction file's header and records; on a
//                                            damaged file the error's name, exit status 1
//   quilldesk-synctool asset-url parse URL   the parts of an asset URL, exit status 1 if invalid
//   quilldesk-synctool crash-loop --kills N [--seed S] PKG
//                                            edits PKG in a child process killed N times at
//                                            random moments (crash_loop.h)
//   quilldesk-synctool verify-log PKG        checks the change log: no gaps, every file decodes,
//                                            acknowledged files present and unchanged
//   quilldesk-synctool simulate --devices N --ops N --seed S [--faults LIST] [--dir DIR]
//                                            devices editing and syncing one library, checked
//                                            to end identical (simulation.h)

#include "crash_loop.h"
#include "sim_step.h"
#include "simulation.h"
#include "foundation/json.h"
#include "foundation/uid.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/files.h"
#include "sync/asset_url.h"
#include "sync/info_file.h"
#include "sync/initial_changes.h"
#include "sync/transaction.h"
#include "verify_log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <map>
#include <optional>
#include <random>

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

QTextStream& out() {
  static QTextStream stream(stdout);
  return stream;
}

QTextStream& err() {
  static QTextStream stream(stderr);
  return stream;
}

int usage() {
  err() << "usage: quilldesk-synctool init PKG\n"
           "       quilldesk-synctool decode FILE\n"
           "       quilldesk-synctool asset-url parse URL\n"
           "       quilldesk-synctool crash-loop --kills N [--seed S] PKG\n"
           "       quilldesk-synctool verify-log PKG\n"
           "       quilldesk-synctool simulate --devices N --ops N --seed S [--faults torn,reorder,crash,skew]"
           " [--dir DIR]\n";
  return kUsage;
}

int initPackage(const QString& packagePath) {
  const QUrl packageUrl = QUrl::fromLocalFile(QFileInfo(packagePath).absoluteFilePath());
  const QUrl infoUrl = qd::infoFileUrl(packageUrl);
  // An existing library keeps its identity: a second info file would make it another one.
  if (QFileInfo::exists(infoUrl.toLocalFile())) {
    err() << infoUrl.toLocalFile() << " already exists\n";
    return kFailed;
  }
  if (!qd::makeDirs(packageUrl.toLocalFile())) {
    err() << "cannot create " << packageUrl.toLocalFile() << '\n';
    return kFailed;
  }
  const QString workspaceId = qd::qyUUID();
  const QString clientId = qd::qyUUID();
  qd::createInfoFile(infoUrl, workspaceId, clientId);
  if (!qd::readInfoFile(infoUrl)) return kFailed;  // the reason is already logged
  qd::transactionWriteInitalChanges(packageUrl, workspaceId, clientId, {});
  out() << "workspaceId " << workspaceId << "\nclientId " << clientId << '\n';
  return 0;
}

int decodeFile(const QString& path) {
  qd::FileReadError readError;
  const std::optional<QByteArray> bytes = qd::readWholeFile(path, &readError);
  if (!bytes) {
    err() << readError.message << '\n';
    return kFailed;
  }
  qd::TransactionDecodeError error;
  const std::optional<qd::DecodedTransaction> transaction = qd::decodeTransaction(*bytes, &error);
  if (!transaction) {
    err() << path << ": " << error.description() << '\n';
    return kFailed;
  }
  const qd::SyncTransactionHeader& header = transaction->header;
  out() << "header v=" << header.v << " t=" << header.t << " s=" << header.s << " c=" << header.c << '\n'
        << "records " << transaction->changes.size() << '\n';
  for (const qd::Value& change : transaction->changes) out() << qd::stableJSONString(change) << '\n';
  return 0;
}

int parseAssetUrl(const QString& text) {
  const std::optional<qd::AssetInfo> info = qd::assetInfoFromAssetUrl(text);
  if (!info) {
    err() << "not a valid asset URL: " << text << '\n';
    return kFailed;
  }
  out() << "clientId " << info->clientId << "\nindex " << info->index << "\nname " << info->name << "\ntype "
        << info->type << "\nsize " << info->size << "\nchecksum " << info->checksum << '\n';
  return 0;
}

// "--name value" options before one package argument; nothing when they do not parse.
struct PackageCommand {
  QString package;
  std::map<QString, int64_t> options;
};

std::optional<PackageCommand> packageCommand(const QStringList& args) {
  PackageCommand command;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i].startsWith(QLatin1String("--")) && i + 1 < args.size()) {
      bool ok = false;
      const int64_t value = args[i + 1].toLongLong(&ok);
      if (!ok) return std::nullopt;
      command.options[args[i].mid(2)] = value;
      ++i;
    } else if (command.package.isEmpty() && i + 1 == args.size()) {
      command.package = args[i];
    } else {
      return std::nullopt;
    }
  }
  if (command.package.isEmpty()) return std::nullopt;
  return command;
}

int crashLoopCommand(const QStringList& args, bool child) {
  const std::optional<PackageCommand> command = packageCommand(args);
  const char* count = child ? "edits" : "kills";
  if (!command || !command->options.count(QString::fromLatin1(count))) return usage();
  const int64_t n = command->options.at(QString::fromLatin1(count));
  const auto seed = static_cast<uint32_t>(command->options.count(QStringLiteral("seed"))
                                              ? command->options.at(QStringLiteral("seed"))
                                              : std::random_device()());
  if (child) return qd::synctool::crashChild(command->package, static_cast<int>(n), seed);
  if (n < 0) return usage();
  if (!QFileInfo::exists(qd::infoFileUrl(QUrl::fromLocalFile(QFileInfo(command->package).absoluteFilePath()))
                             .toLocalFile())) {
    if (const int status = initPackage(command->package)) return status;
  }
  out() << "seed " << seed << Qt::endl;
  return qd::synctool::crashLoop(command->package, static_cast<int>(n), seed);
}

int simulateCommand(const QStringList& args) {
  QString error;
  const std::optional<qd::synctool::SimulationOptions> options = qd::synctool::simulationOptions(args, &error);
  if (!options) {
    err() << error << '\n';
    return usage();
  }
  return qd::synctool::simulate(*options);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The program's name, so that the device id and local data are the program's own.
  QCoreApplication::setApplicationName(QStringLiteral("quilldesk"));
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() == 2 && args[0] == QLatin1String("init")) return initPackage(args[1]);
  if (args.size() == 2 && args[0] == QLatin1String("decode")) return decodeFile(args[1]);
  if (args.size() == 3 && args[0] == QLatin1String("asset-url") && args[1] == QLatin1String("parse")) {
    return parseAssetUrl(args[2]);
  }
  if (!args.isEmpty() && args[0] == QLatin1String("crash-loop")) return crashLoopCommand(args.mid(1), false);
  // The crash loop's child process.
  if (!args.isEmpty() && args[0] == QLatin1String("crash-child")) return crashLoopCommand(args.mid(1), true);
  if (args.size() == 2 && args[0] == QLatin1String("verify-log")) return qd::synctool::verifyLog(args[1]);
  if (!args.isEmpty() && args[0] == QLatin1String("simulate")) return simulateCommand(args.mid(1));
  // A simulated device's step in a process of its own.
  if (!args.isEmpty() && args[0] == QLatin1String("simulate-step"))
    return qd::synctool::simulateStepCommand(args.mid(1));
  return usage();
}
