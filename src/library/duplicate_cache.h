// DuplicateCache: which document of the open library holds a content, by the size and
// SHA-256 checksum of its main and original files (the "s" and "d" of their asset URLs),
// so that the same receipt dropped twice or found again in a watched folder is not filed
// twice. The key of a content is the size in decimal, ".", and the checksum.
//
// A lookup that finds nothing reserves the key for the content at once, in the same step,
// so that of several imports of the same new content running side by side exactly one is
// told it is new; the others get the placeholder id (an invalid ObjectId, which names no
// record) until the collection of the new document records its real id.
//
// Thread-safe: the change collection, the application of remote changes and the imports
// use it from their own threads.

#ifndef QUILLDESK_LIBRARY_DUPLICATE_CACHE_H_
#define QUILLDESK_LIBRARY_DUPLICATE_CACHE_H_

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <mutex>
#include <optional>

#include "platform/store/object_id.h"

namespace qd {

class ObjectContext;

class DuplicateCache {
 public:
  // The id a reservation stores: names no record, so fetching it finds nothing.
  static constexpr ObjectId kPlaceholderId{};

  // Records the asset's content for the object, or forgets it without object. Asset URLs
  // that do not parse are skipped.
  void set(const std::optional<QString>& assetUrl, std::optional<ObjectId> objectId);
  // Moves the object's entry from the old asset's content to the new one's; nothing when
  // both name the same content. Contents of size 0 or without checksum are not keyed.
  void update(const std::optional<QString>& assetUrl, const std::optional<QString>& oldAssetUrl,
              std::optional<ObjectId> objectId);
  // The id recorded for the content, or nothing after reserving it.
  std::optional<ObjectId> find(const QByteArray& data);
  std::optional<ObjectId> find(const QUrl& fileUrl);
  // Records the contents of every document of the store that is not deleted; entries made
  // earlier stay. A failed fetch leaves the cache as it is.
  void rebuild(ObjectContext& moc);
  void clear();
  qsizetype size() const;

 private:
  std::optional<ObjectId> findOrReserve(const QString& key);
  void store(const QString& key, std::optional<ObjectId> objectId);

  mutable std::mutex mutex_;
  QHash<QString, ObjectId> ids_;  // guarded by mutex_
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_DUPLICATE_CACHE_H_
