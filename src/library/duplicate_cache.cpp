#include "library/duplicate_cache.h"

#include "model/document_schema.h"
#include "platform/store/context_operations.h"
#include "sync/asset_url.h"

namespace qd {
namespace {

QString contentKey(int64_t size, const QString& checksum) {
  return QString::number(size) + QLatin1Char('.') + checksum;
}

bool keyed(const AssetInfo& info) { return info.size > 0 && !info.checksum.isEmpty(); }

}  // namespace

void DuplicateCache::set(const std::optional<QString>& assetUrl, std::optional<ObjectId> objectId) {
  const std::optional<AssetInfo> info = assetInfoFromAssetUrl(assetUrl);
  if (info) store(contentKey(info->size, info->checksum), objectId);
}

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

void DuplicateCache::rebuild(ObjectContext& moc) {
  const std::optional<std::vector<RecordPtr>> documents =
      qyFetch(moc, DocumentSchema::kEntityName, Predicate::format(QStringLiteral("(deleted_ <> TRUE)")));
  if (!documents) return;
  for (const RecordPtr& record : *documents) {
    const auto* document = dynamic_cast<const DocumentSchema*>(record.get());
    if (!document) continue;
    const ObjectId id = document->objectId();
    const std::optional<ObjectId> objectId = id.isValid() ? std::optional(id) : std::nullopt;
    set(document->text(QStringLiteral("asset")), objectId);
    set(document->text(QStringLiteral("assetOriginal")), objectId);
  }
}

void DuplicateCache::clear() {
  std::lock_guard lock(mutex_);
  ids_.clear();
}

qsizetype DuplicateCache::size() const {
  std::lock_guard lock(mutex_);
  return ids_.size();
}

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
