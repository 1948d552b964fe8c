/*
 * Keeps each day's rate list as text, looked up first in a hash and then in a file named after the
 * day. A list read from its file goes into the hash, so the next ask for that day needs no disk.
 * File text and new answers both have to pass holdsRates() before they enter the hash, so a hit
 * there needs no further check.
 */
#include "inspector/rates/rate_cache.h"

#include "foundation/logger.h"
#include "inspector/rates/rate_list.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/dates.h"
#include "sync/local_storage.h"

#include <QDir>
#include <QHash>

#include <mutex>

namespace qd {

namespace {

const QString kCacheFolderName = QStringLiteral("xchange");

}  // namespace

QString rateDayText(const QDateTime& date) {
  return dayStart(date.isValid() ? date : Clock::now()).toString(QStringLiteral("yyyy-MM-dd"));
}

struct RateCache::Impl {
  std::mutex mutex;
  QHash<QString, QString> memory;  // guarded by mutex
};

RateCache::Impl& RateCache::impl() {
  static Impl shared;
  return shared;
}

RateCache& RateCache::shared() {
  static RateCache cache;
  return cache;
}

QString RateCache::cacheFolder() {
  const QString folder = QDir(privateSupportFolder()).filePath(kCacheFolderName);
  QDir().mkpath(folder);
  return folder;
}

std::optional<QString> RateCache::rates(const QString& dayText) {
  // Held across the file read as well, so a store() of the same day cannot land between the read
  // and the insert and be overwritten by older text.
  std::lock_guard lock(impl().mutex);
  const LumoLogger& log = LumoLogger::log();
  log.trace(QStringLiteral("Taking rate from mem cache: %1").arg(dayText));
  auto found = impl().memory.constFind(dayText);
  if (found != impl().memory.constEnd()) return *found;
  // Read where cacheFolder() keeps it, without making the folder for a read.
  const QString path = QDir(privateSupportFolder()).filePath(kCacheFolderName + QLatin1Char('/') + dayText);
  const std::optional<QByteArray> bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  const QString text = QString::fromUtf8(*bytes);
  // A file without usable rates counts as a miss, which lets a later store() replace it.
  if (!holdsRates(text)) return std::nullopt;
  log.trace(QStringLiteral("Taking rate from file cache: %1").arg(path));
  impl().memory.insert(dayText, text);
  return text;
}

bool RateCache::store(const QString& dayText, const QByteArray& body) {
  const QString text = QString::fromUtf8(body);
  if (!holdsRates(text)) return false;
  std::lock_guard lock(impl().mutex);
  impl().memory.insert(dayText, text);
  const QString path = QDir(cacheFolder()).filePath(dayText);
  LumoLogger::log().trace(QStringLiteral("Writing cached data to %1").arg(path));
  QString failure;
  // A failed write costs only the file: memory already has the list, so the result is still true.
  if (!writeFileAtomically(path, body, &failure))
    LumoLogger::log().warn(QStringLiteral("The exchange rates of %1 could not be kept: %2").arg(dayText, failure));
  return true;
}

void RateCache::clearMemory() {
  std::lock_guard lock(impl().mutex);
  impl().memory.clear();
}

}  // namespace qd
