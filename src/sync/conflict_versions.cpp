#include "sync/conflict_versions.h"

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/file_moves.h"
#include "platform/kit/files.h"
#include "sync/asset_url.h"
#include "sync/conflict_copy_names.h"
#include "sync/info_file.h"
#include "sync/local_storage.h"
#include "sync/transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace qd {
namespace {

struct ConflictCopy {
  QString path;
  QString canonicalPath;
};

class ConflictMerge {
 public:
  ConflictMerge(const QUrl& localURL, const QUrl& quarantineUrl)
      : package_(QDir::cleanPath(localURL.toLocalFile())),
        quarantine_(QDir::cleanPath(quarantineUrl.toLocalFile())) {}

  std::vector<ConflictCopy> findCopies() const {
    std::vector<ConflictCopy> copies;
    QDirIterator files(package_, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QFileInfo file = files.nextFileInfo();
      if (const auto name = conflictCopyName(file.fileName()))
        copies.push_back({file.filePath(), file.dir().filePath(name->canonicalName)});
    }
    // A fixed order, so that of two copies of one missing file the same one always wins.
    std::sort(copies.begin(), copies.end(),
              [](const ConflictCopy& a, const ConflictCopy& b) { return a.path < b.path; });
    return copies;
  }

  void merge(const ConflictCopy& copy) const {
    // An unreadable file is left as it is, for the next run to try again.
    const std::optional<QByteArray> copyBytes = readWholeFile(copy.path);
    if (!copyBytes) return;
    const QFileInfo canonical(copy.canonicalPath);
    if (!canonical.exists() && !canonical.isSymLink()) {
      if (copyBytes->isEmpty())
        moveToQuarantine(copy.path, *copyBytes);
      else
        makeCanonical(copy);
      return;
    }
    const std::optional<QByteArray> canonicalBytes = readWholeFile(copy.canonicalPath);
    if (!canonicalBytes) return;
    if (*canonicalBytes == *copyBytes) {
      log(QStringLiteral("  🪢 Removing ") + copy.path + QStringLiteral(", the same as ") +
          copy.canonicalPath);
      vxRemoveFile(copy.path);
    } else if (isAssetFile(copy.path) && copyIsTheNamedAsset(copy, *canonicalBytes, *copyBytes)) {
      if (moveToQuarantine(copy.canonicalPath, *canonicalBytes)) makeCanonical(copy);
    } else if (isTransactionFile(copy.path) && decodeTransaction(*copyBytes)) {
      if (!decodeTransaction(*canonicalBytes)) {
        if (moveToQuarantine(copy.canonicalPath, *canonicalBytes)) makeCanonical(copy);
      } else {
        logAsNewClient(copy, *copyBytes);
      }
    } else {
      moveToQuarantine(copy.path, *copyBytes);
    }
  }

 private:
  static void log(const QString& message) { LumoLogger::log().warn(message); }

  bool isTransactionFile(const QString& path) const {
    return path.startsWith(package_ + QLatin1Char('/') + kTransactionsFolderName + QLatin1Char('/'));
  }
  bool isAssetFile(const QString& path) const {
    return path.startsWith(package_ + QLatin1Char('/') + kAssetsFolderName + QLatin1Char('/'));
  }

  // The asset a change record names by the canonical file's place must hold what its URL
  // says: the copy wins when its bytes have a checksum some URL names and the canonical
  // file's have none. The change log is searched, as the merge runs before the store is read.
  bool copyIsTheNamedAsset(const ConflictCopy& copy, const QByteArray& canonicalBytes,
                           const QByteArray& copyBytes) const {
    // assets/<client>/<count>/<digit groups...>/<last group><ext>
    const QStringList parts =
        QDir(package_ + QLatin1Char('/') + kAssetsFolderName).relativeFilePath(copy.canonicalPath).split(QLatin1Char('/'));
    if (parts.size() < 3) return false;
    int64_t index = 0;
    for (qsizetype i = 2; i < parts.size(); ++i) {
      const QString group = i + 1 == parts.size() ? QFileInfo(parts[i]).completeBaseName() : parts[i];
      bool numbered = false;
      index = index * 1000 + group.toLongLong(&numbered);
      if (!numbered) return false;
    }
    const QSet<QString> named = namedChecksums(parts[0], index);
    return named.contains(assetFileInfo(copyBytes).checksum) && !named.contains(assetFileInfo(canonicalBytes).checksum);
  }

  QSet<QString> namedChecksums(const QString& client, int64_t index) const {
    const QByteArray prefix = QStringLiteral("asset:///%1/%2/").arg(client).arg(index).toUtf8();
    QSet<QString> checksums;
    QDirIterator files(package_ + QLatin1Char('/') + kTransactionsFolderName, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QByteArray text = readWholeFile(files.next()).value_or(QByteArray());
      for (qsizetype at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
        const qsizetype end = text.indexOf('"', at);
        const std::optional<AssetInfo> info =
            assetInfoFromAssetUrl(QString::fromUtf8(text.mid(at, end < 0 ? -1 : end - at)));
        if (info && !info->checksum.isEmpty()) checksums.insert(info->checksum);
      }
    }
    return checksums;
  }

  // Two sound files of one index: a device restored from a backup, or a copied home, wrote
  // under a client id and index another device had used. Both hold changes no device may
  // lose, so the copy becomes the first file of a client of its own, named from its bytes:
  // every device that meets the copy makes the same file, and applies it like any other.
  void logAsNewClient(const ConflictCopy& copy, const QByteArray& bytes) const {
    const QString client = base32Encode(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)).left(26);
    const QUrl folder = QUrl::fromLocalFile(package_ + QLatin1Char('/') + kTransactionsFolderName + QLatin1Char('/') +
                                            client + QLatin1Char('/'));
    const QString suffix = QFileInfo(copy.canonicalPath).suffix();
    const QString target =
        numberedFolderURL(folder, 0, false, suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix).toLocalFile();
    if (readWholeFile(target) != bytes) {
      QString error;
      if (!makeDirs(QFileInfo(target).absolutePath()) || !writeFileAtomically(target, bytes, &error)) {
        log(QStringLiteral("  🪢 Error writing to ") + target + QLatin1Char(' ') + error);
        return;
      }
    }
    log(QStringLiteral("  🪢 Logged ") + copy.path + QStringLiteral(" as ") + target);
    vxRemoveFile(copy.path);
  }

  void makeCanonical(const ConflictCopy& copy) const {
    log(QStringLiteral("  🪢 Writing ") + copy.canonicalPath + QStringLiteral(" from ") + copy.path);
    if (!vxMove(copy.path, copy.canonicalPath))
      log(QStringLiteral("  🪢 Error writing to ") + copy.canonicalPath);
  }

  // Under the file's path inside the package; a name taken by an earlier loser gets a
  // number, so no quarantined file is ever replaced, and the same bytes are kept once (a file
  // that cannot leave the package is not copied again by every run). The bytes are written
  // and synced there before the file leaves the package, wherever the local storage lies.
  bool moveToQuarantine(const QString& path, const QByteArray& bytes) const {
    const QString target = quarantine_ + QLatin1Char('/') + QDir(package_).relativeFilePath(path);
    QString slot = target;
    bool kept = false;
    for (int n = 1; !kept && (QFileInfo::exists(slot) || QFileInfo(slot).isSymLink()); ++n) {
      kept = readWholeFile(slot) == bytes;
      if (!kept) slot = target + QLatin1Char('.') + QString::number(n);
    }
    QString error;
    if (!kept && (!makeDirs(QFileInfo(slot).absolutePath()) || !writeFileAtomically(slot, bytes, &error))) {
      log(QStringLiteral("  🪢 Error writing to ") + slot + QLatin1Char(' ') + error);
      return false;
    }
    if (!vxRemoveFile(path)) {
      log(QStringLiteral("  🪢 Error removing ") + path + QStringLiteral(", kept at ") + slot);
      return false;
    }
    log(QStringLiteral("  🪢 Moved ") + path + QStringLiteral(" aside to ") + slot);
    return true;
  }

  const QString package_;
  const QString quarantine_;
};

}  // namespace

QUrl conflictQuarantineUrl(const QString& workspaceId, const QUrl& libraryUrl) {
  return QUrl::fromLocalFile(QStringLiteral("%1/conflicts/%2/")
                                 .arg(privateSupportFolder(), localStorageName(workspaceId, libraryUrl)));
}

bool resolveConflictsAt(const QUrl& localURL, const QUrl& quarantineUrl) {
  const ConflictMerge merge(localURL, quarantineUrl);
  const std::vector<ConflictCopy> copies = merge.findCopies();
  if (copies.empty()) return false;
  QStringList paths;
  for (const ConflictCopy& copy : copies) paths << copy.path;
  LumoLogger::log().warn(QStringLiteral("🪢 Conflicting file version detected: ") +
                         paths.join(QStringLiteral(", ")));
  for (const ConflictCopy& copy : copies) merge.merge(copy);
  return true;
}

}  // namespace qd
