// Copies the stored files of an old library into the new package as its assets 0, 1, 2, ...
// under the conversion's client id, and names each by its asset URL. One object per
// conversion, used on its thread.

#ifndef QUILLDESK_LIBRARY_MIGRATION_MIGRATION_ASSETS_H_
#define QUILLDESK_LIBRARY_MIGRATION_MIGRATION_ASSETS_H_

#include <QDir>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

#include "library/migration/old_library_store.h"

namespace qd {

inline const QString kOldDocumentsFolderName = QStringLiteral("Documents");

class MigrationAssetCopier {
 public:
  // oldPackage: the old package folder; assetsFolder: the client's folder below "assets".
  MigrationAssetCopier(const QString& oldPackage, const QUrl& assetsFolder, const QString& clientId);

  // The asset URL of the storage record's file, copied as the next asset; null, taking no
  // index, when there is no storage record or its file is not in the old package; nothing,
  // with error set, when the copy fails.
  std::optional<Value> copy(const OldRecord* storage, QString* error);

 private:
  QDir documents_;
  QUrl assetsFolder_;
  QString clientId_;
  int64_t nextIndex_ = 0;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_MIGRATION_MIGRATION_ASSETS_H_
