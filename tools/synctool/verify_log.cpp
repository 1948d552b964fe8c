/*
 * Reads the transaction files of each client folder in a package and holds them against the sync
 * status and the log of acknowledged writes. run takes the file extension from the info file, then
 * checkClient fills logs_ with a file count and checksums per client. checkStatus and
 * checkAcknowledgements look their clients up there, so they have to come after it. Faults are
 * printed and counted while the checks go on, but an unreadable info file ends the run at once.
 */
#include "verify_log.h"

#include "crash_loop.h"
#include "foundation/json.h"
#include "foundation/uid.h"
#include "platform/kit/atomic_file.h"
#include "sync/checksum.h"
#include "sync/info_file.h"
#include "sync/local_storage.h"
#include "sync/sync_status.h"
#include "sync/transaction.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTextStream>

#include <map>

namespace qd::synctool {
namespace {

struct ClientLog {
  int64_t files = 0;                     // indexes 0 to files - 1 are present
  std::map<int64_t, QString> checksums;  // of each file's bytes
};

class Verifier {
 public:
  explicit Verifier(const QString& packagePath)
      : packageUrl_(QUrl::fromLocalFile(QFileInfo(packagePath).absoluteFilePath() + QLatin1Char('/'))) {}

  int run() {
    const std::optional<SyncInfoFile> info = readInfoFile(packageUrl_);
    if (!info) return fail(QStringLiteral("no readable info.json"));
    // Set before the first checkClient, which builds its paths with it; with the wrong extension
    // index 0 would not be found, and the files present would be reported as lying past a gap.
    extension_ = info->apiVersion >= 3 ? QStringLiteral(".dat") : QString();
    const QDir transactions(QDir(packageUrl_.toLocalFile()).filePath(kTransactionsFolderName));
    for (const QString& client : transactions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      checkClient(client, QUrl::fromLocalFile(transactions.filePath(client) + QLatin1Char('/')));
    }
    checkStatus(*info);
    checkAcknowledgements();
    QTextStream(stdout) << "clients " << logs_.size() << " files " << fileCount() << " acknowledged " << acks_
                        << " leftover temporary files " << temporaries_ << " faults " << faults_ << '\n';
    return faults_ == 0 ? 0 : 1;
  }

 private:
  // Returns 1 so that run can hand it straight back as the exit code; the other callers go on
  // checking.
  int fail(const QString& fault) {
    QTextStream(stderr) << fault << '\n';
    ++faults_;
    return 1;
  }

  int64_t fileCount() const {
    int64_t count = 0;
    for (const auto& [client, log] : logs_) count += log.files;
    return count;
  }

  void checkClient(const QString& client, const QUrl& folder) {
    // Creates the entry even for an empty folder, which passes with 0 files read and 0 found.
    ClientLog& log = logs_[client];
    // log.files is both the index being read and the count, so it ends as the length of the
    // unbroken run from 0. A file that does not decode is a fault but still counts and gets its
    // checksum. With files 0, 1 and 3 the loop stops at 2, while the walk below finds 3 files: a
    // gap.
    for (;; ++log.files) {
      const QString path = numberedFolderURL(folder, log.files, true, extension_).toLocalFile();
      const std::optional<QByteArray> bytes = readWholeFile(path);
      if (!bytes) break;
      TransactionDecodeError error;
      if (!decodeTransaction(*bytes, &error)) fail(path + QStringLiteral(": ") + error.description());
      log.checksums[log.files] = checksumText(*bytes);
    }
    // Every file below the folder must be one of the indexes read; one past a hole is a gap.
    int64_t found = 0;
    // QDir::Hidden is needed for names with a leading dot to be listed on Unix, so that leftovers
    // can be counted apart.
    QDirIterator files(folder.toLocalFile(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QFileInfo file(files.next());
      if (file.fileName().startsWith(QLatin1Char('.'))) {
        ++temporaries_;  // a write killed before its rename; never a transaction file
        continue;
      }
      ++found;
    }
    if (found != log.files) {
      fail(QStringLiteral("client %1: %2 files but only indexes 0 to %3 without a gap")
               .arg(client)
               .arg(found)
               .arg(log.files - 1));
    }
  }

  void checkStatus(const SyncInfoFile& info) {
    const std::optional<SyncStatus> status = readSyncStatus(statusFileUrl(info.workspaceId, packageUrl_));
    if (!status) return;  // the status of another machine, or none yet
    const auto log = logs_.find(status->localClientId);
    const int64_t files = log == logs_.end() ? 0 : log->second.files;
    // localIndex is compared as a count: with files 0 to 4, 5 passes and 6 is a fault. A status
    // that lags behind the files passes too.
    if (status->localIndex > files) {
      fail(QStringLiteral("the status counts %1 files of client %2, only %3 exist")
               .arg(status->localIndex)
               .arg(status->localClientId)
               .arg(files));
    }
  }

  void checkAcknowledgements() {
    const std::optional<QByteArray> bytes =
        readWholeFile(QDir(packageUrl_.toLocalFile()).filePath(kAckLogName));
    // Without an acknowledgement log there is nothing to compare, and the count stays 0.
    if (!bytes) return;
    const QList<QByteArray> lines = bytes->split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      // Splitting a log that ends in a line feed leaves an empty last piece, which is no damaged
      // line.
      if (lines[i].isEmpty()) continue;
      const std::optional<Value> ack = parseJSON(lines[i]);
      if (!ack || !ack->isObject()) {
        // Only a last line without its line feed may be cut short; it was never acknowledged.
        if (i + 1 < lines.size()) fail(QStringLiteral("acknowledgement line %1 is damaged").arg(i + 1));
        continue;
      }
      ++acks_;
      const ValueObject& fields = ack->toObject();
      const QString client =
          fields.count(QStringLiteral("client")) ? fields.at(QStringLiteral("client")).toString() : QString();
      // A missing index becomes -1, which matches no checksum since indexes start at 0, so the
      // line is reported as a missing file.
      const int64_t index =
          fields.count(QStringLiteral("index")) ? fields.at(QStringLiteral("index")).toInt() : -1;
      const QString sha =
          fields.count(QStringLiteral("sha")) ? fields.at(QStringLiteral("sha")).toString() : QString();
      const auto log = logs_.find(client);
      // Checksums cover just the unbroken run, so an acknowledged file past a gap is reported as
      // missing as well. This test also guards the at() below, which throws on an unknown index.
      if (log == logs_.end() || !log->second.checksums.count(index)) {
        fail(QStringLiteral("acknowledged file %1 of client %2 is missing").arg(index).arg(client));
      } else if (log->second.checksums.at(index) != sha) {
        fail(QStringLiteral("acknowledged file %1 of client %2 was overwritten").arg(index).arg(client));
      }
    }
  }

  QUrl packageUrl_;
  QString extension_;
  std::map<QString, ClientLog> logs_;
  int64_t acks_ = 0;
  int64_t temporaries_ = 0;
  int faults_ = 0;
};

}  // namespace

int verifyLog(const QString& packagePath) { return Verifier(packagePath).run(); }

}  // namespace qd::synctool
