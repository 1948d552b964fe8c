// quilldesk-synctool: looks into and makes a library package's sync files by hand.
//
//   quilldesk-synctool init PKG              a new package: info.json and an empty first
//                                            transaction file
//   quilldesk-synctool decode FILE           a transaction file's header and records; on a
//                                            damaged file the error's name, exit status 1
//   quilldesk-synctool asset-url parse URL   the parts of an asset URL, exit status 1 if invalid

#include "foundation/json.h"
#include "foundation/uid.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/files.h"
#include "sync/asset_url.h"
#include "sync/info_file.h"
#include "sync/initial_changes.h"
#include "sync/transaction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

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
           "       quilldesk-synctool asset-url parse URL\n";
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
  return usage();
}
