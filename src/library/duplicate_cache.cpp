/*
 * Maps file contents to the id of the document that holds them. The recording side takes the key
 * from asset URLs, while the lookups compute it from the bytes or the file; both must produce the
 * same key text, or a lookup would miss what was recorded. Keys are worked out before the lock is
 * taken, so it is held only for the map access itself.
 */
#include "library/duplicate_cache.h"

#include "model/document_schema.h"
#include "platform/store/context_operations.h"
#include "sync/asset_url.h"

namespace qd {
namespace {

// The dot keeps the two parts apart: size 12 with checksum 3a gives 12.3a and size 1 with 23a
// gives 1.23a, where both would otherwise read 123a.
QString contentKey(int64_t size, const QString& checksum) {
  return QString::number(size) + QLatin1Char('.') + checksum;
}

bool keyed(const AssetInfo& info) { return info.size > 0 && !info.checksum.isEmpty(); }

}  // namespace

void DuplicateCache::set(const std::optional<QString>& assetUrl, std::optional<ObjectId> objectId) {
  const std::optional<AssetInfo> info = assetInfoFromAssetUrl(assetUrl);
  if (info) store(contentKey(info->size, info->checksum), objectId);
}

// Either URL may be missing: with only a new one this records, with only an old one it forgets.
void DuplicateCache::update(const std::optional<QString>& assetUrl, const std::optional<QString>& oldAssetUrl,
                            std::optional<ObjectId> objectId) {
  const std::optional<AssetInfo> info = assetInfoFromAssetUrl(assetUrl);
  const std::optional<AssetInfo> old = assetInfoFromAssetUrl(oldAssetUrl);
  if (!info && !old) return;
  if (info && old && info->checksum == old->checksum && info->size == old->size) return;
  if (old && keyed(*old)) store(contentKey(old->size, old->checksum), std::nullopt);
  if (info && keyed(*info)) store(contentKey(info->size, info->checksum), objectId);
}

std::optional<ObjectId> DuplicateCache::find(const QByteArray& data) {
  const AssetFileInfo info = assetFileInfo(data);
  return findOrReserve(contentKey(info.size, info.checksum));
}

std::optional<ObjectId> DuplicateCache::find(const QUrl& fileUrl) {
  const AssetFileInfo info = assetFileInfo(fileUrl);
  return findOrReserve(contentKey(info.size, info.checksum));
}

// Read as stored values, not records: the documents' texts would cost a library of 100 000
// documents most of a gigabyte at every opening.
void DuplicateCache::rebuild(ObjectContext& moc) {
  const EntityDescription* entity = moc.model().entity(QString(DocumentSchema::kEntityName));
  if (!entity) return;
  StoredValuesRequest request(DocumentSchema::kEntityName);
  request.predicate = Predicate::format(QStringLiteral("(deleted_ <> TRUE)"));
  request.keys = {QStringLiteral("asset"), QStringLiteral("assetOriginal")};
  request.rowNumbers = true;
  std::vector<std::pair<std::optional<QString>, ObjectId>> found;
  StoreError error;
  const bool read = moc.execute(request, [&](const std::vector<Value>& row) {
    // The row number comes as the third column, after the two requested keys.
    const ObjectId id{entity->index(), row[2].toInt()};
    for (int i = 0; i < 2; ++i)
      if (row[i].isString()) found.emplace_back(row[i].toString(), id);
  }, &error);
  if (!read) {
    vxHandleError(error);
    return;
  }
  // Stored only after the whole read has succeeded, so a failure halfway changes nothing. A
  // document with two different files gets two keys with the same id.
  for (const auto& [asset, id] : found) set(asset, id);
}

void DuplicateCache::clear() {
  std::lock_guard lock(mutex_);
  ids_.clear();
}

qsizetype DuplicateCache::size() const {
  std::lock_guard lock(mutex_);
  return ids_.size();
}

// The first caller for a new key gets nothing, the next one the placeholder. The insert is written
// out because store takes the same non-recursive mutex and would deadlock.
std::optional<ObjectId> DuplicateCache::findOrReserve(const QString& key) {
  std::lock_guard lock(mutex_);
  const auto found = ids_.constFind(key);
  if (found != ids_.constEnd()) return *found;
  ids_.insert(key, kPlaceholderId);
  return std::nullopt;
}

void DuplicateCache::store(const QString& key, std::optional<ObjectId> objectId) {
  std::lock_guard lock(mutex_);
  if (objectId)
    ids_.insert(key, *objectId);
  else
    ids_.remove(key);
}

}  // namespace qd
