// The SQLite store of a library of the older format, opened for reading. The store is read
// from a copy in a temporary folder (with its write-ahead log or rollback journal, so that
// nothing committed is missed), never from the package itself: opening a store may roll a
// journal back or fold a log in, and the old package must stay exactly as it was.
//
// One object per conversion, used on one thread.

#ifndef QUILLDESK_LIBRARY_MIGRATION_OLD_LIBRARY_STORE_H_
#define QUILLDESK_LIBRARY_MIGRATION_OLD_LIBRARY_STORE_H_

#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/kit/value.h"

struct sqlite3;

namespace qd {

inline const QString kOldStoreFileName = QStringLiteral("Database.sqlite");

// One row of the old store: its primary key and the values of its entity's properties by
// name (old_library_model.h); a property without value is missing.
struct OldRecord {
  int64_t pk = 0;
  ValueObject values;

  const Value& operator[](const QString& name) const;
};

using OldRecordPairs = std::vector<std::pair<int64_t, int64_t>>;

class OldLibraryStore {
 public:
  ~OldLibraryStore();
  OldLibraryStore(const OldLibraryStore&) = delete;
  OldLibraryStore& operator=(const OldLibraryStore&) = delete;

  // Every record of the entity and of its subentities, by primary key; nothing, with error
  // set, when the store lacks the entity or its columns or cannot be read.
  std::optional<std::vector<OldRecord>> fetch(const QString& entityName, QString* error) const;
  // The (record, related record) primary keys of a many-to-many relationship of the entity.
  std::optional<OldRecordPairs> fetchPairs(const QString& entityName, const QString& relationship,
                                           QString* error) const;

 private:
  friend std::unique_ptr<OldLibraryStore> openOldLibraryStore(const QUrl& storeUrl, QString* error);
  OldLibraryStore() = default;
  bool open(const QString& path, QString* error);

  // The entity's number and those of all its subentities; empty for an unknown entity.
  std::vector<int64_t> entityNumbers(const QString& entityName) const;
  QString rootEntity(const QString& entityName) const;

  QTemporaryDir copyFolder_;
  sqlite3* db_ = nullptr;
  QHash<QString, int64_t> numbers_;    // entity name -> number
  QHash<int64_t, int64_t> supers_;     // entity number -> parent number, 0 for a root
  QHash<int64_t, QString> names_;      // entity number -> name
};

// Opens a copy of the store file at storeUrl (an old package's "Database.sqlite") read-only;
// nothing when it is missing, no SQLite database or not a store of the old model, and then
// error says why, beginning "Error adding persistent store: ".
std::unique_ptr<OldLibraryStore> openOldLibraryStore(const QUrl& storeUrl, QString* error);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_MIGRATION_OLD_LIBRARY_STORE_H_
