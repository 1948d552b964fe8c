/*
 * Reads records and relationships out of the SQLite store of an old library without touching the
 * original files. openOldLibraryStore copies the store into a temporary folder, and open settles
 * that copy, reopens it read-only and loads the entity numbers, names and parents. fetch and
 * fetchPairs depend on those three tables to find the right table, rows and columns, so they work
 * only on a store that opened successfully. Column values are converted by the kind the object
 * model gives them, and a value that does not fit its kind is treated as missing.
 */
#include "library/migration/old_library_store.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "library/migration/old_library_model.h"

namespace qd {

namespace {

// The old store's dates count seconds from 2001-01-01 00:00 UTC.
constexpr double kReferenceDateSince1970 = 978307200;

const QString kStoreErrorPrefix = QStringLiteral("Error adding persistent store: ");

// Owns one prepared statement for the length of a scope. Callers test prepared() before stepping,
// and ask failed() after the loop, which covers both a statement that did not compile and a read
// that broke off.
class Statement {
 public:
  Statement(sqlite3* db, const QString& sql)
      : prepared_(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt_, nullptr) == SQLITE_OK) {}
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same statement twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepared() const { return prepared_; }
  sqlite3_stmt* get() const { return stmt_; }
  // True while a row is there; afterwards failed() tells an error from the end.
  bool step() {
    status_ = sqlite3_step(stmt_);
    return status_ == SQLITE_ROW;
  }
  bool failed() const { return !prepared_ || (status_ != SQLITE_DONE && status_ != SQLITE_ROW); }

 private:
  // Must stay declared before prepared_: members are initialised in this order, and the
  // initialiser of prepared_ writes the handle into stmt_. The other way round, the null default
  // would overwrite the handle.
  sqlite3_stmt* stmt_ = nullptr;
  bool prepared_;
  // Starts as done, so before the first step failed() reports only a failed preparation.
  int status_ = SQLITE_DONE;
};

// The message belongs to the connection and describes its latest call, so it has to be fetched
// before another call or the close.
QString lastError(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Names that come from the file itself become SQL only when they are plain identifiers.
bool isPlainIdentifier(const QString& name) {
  static const QRegularExpression kIdentifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return kIdentifier.match(name).hasMatch();
}

// Does not escape quotes inside the name, so it may only be given names from the model or names
// that passed isPlainIdentifier.
QString quoted(const QString& identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

QString columnText(sqlite3_stmt* stmt, int column) {
  // The text is requested before its length, so that the byte count is that of the UTF-8 form.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

// SQLite stores a type per value, not per column, so one decimal column can hold integers, floats
// and text. Text that does not parse as a decimal gives a missing value.
Value decimalValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return Value(Decimal(static_cast<int64_t>(sqlite3_column_int64(stmt, column))));
    case SQLITE_FLOAT:
      return Value(Decimal::fromDouble(sqlite3_column_double(stmt, column)));
    case SQLITE_TEXT:
      if (std::optional<Decimal> decimal = Decimal::fromString(columnText(stmt, column))) return Value(*decimal);
      return {};
    default:
      return {};
  }
}

// Goes by how the value is stored: the text "1" is not numeric here, although SQLite could convert
// it.
bool isNumeric(sqlite3_stmt* stmt, int column) {
  const int type = sqlite3_column_type(stmt, column);
  return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// An empty Value stands for missing; fetch leaves such properties out of the record.
Value columnValue(sqlite3_stmt* stmt, int column, OldPropertyKind kind) {
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return {};
  switch (kind) {
    case OldPropertyKind::text:
      return Value(columnText(stmt, column));
    case OldPropertyKind::decimal:
      return decimalValue(stmt, column);
    case OldPropertyKind::date: {
      if (!isNumeric(stmt, column)) return {};
      // Moves the count from 2001 to 1970 and rounds to the nearest millisecond. A stored 0.5
      // becomes 978307200.5 seconds, then 978307200500 ms, which is half a second into 2001 in
      // UTC.
      const double seconds = sqlite3_column_double(stmt, column) + kReferenceDateSince1970;
      return Value(QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000), Qt::UTC));
    }
    case OldPropertyKind::flag:
      if (!isNumeric(stmt, column)) return {};
      return Value(sqlite3_column_double(stmt, column) == 1.0);
    case OldPropertyKind::integer:
    case OldPropertyKind::toOne:
      if (!isNumeric(stmt, column)) return {};
      return Value(static_cast<int64_t>(sqlite3_column_int64(stmt, column)));
  }
  return {};
}

bool copyStoreFiles(const QString& storePath, const QDir& folder, QString* error) {
  if (!QFileInfo(storePath).isFile()) {
    *error = kStoreErrorPrefix + QStringLiteral("no store file at %1").arg(storePath);
    return false;
  }
  // A log or a hot journal holds committed data, or the means to undo uncommitted data.
  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
    const QString source = storePath + suffix;
    // The empty suffix is the store itself, checked above. The other two files exist only in some
    // states of a store, so their absence is no error.
    if (!QFileInfo::exists(source)) continue;
    // The suffix is kept on the copy's name, because SQLite looks for a log or journal under the
    // database's own name plus that suffix.
    if (!QFile::copy(source, folder.filePath(kOldStoreFileName + suffix))) {
      *error = kStoreErrorPrefix + QStringLiteral("the store file %1 cannot be read").arg(source);
      return false;
    }
  }
  return true;
}

}  // namespace

const Value& OldRecord::operator[](const QString& name) const {
  // Static, so that a reference returned for an absent property stays valid after the call.
  static const Value kMissing;
  const auto found = values.find(name);
  return found == values.end() ? kMissing : found->second;
}

// Closing a null handle does nothing, so a store that failed before db_ was opened can be
// destroyed too. The close runs before copyFolder_ and the other members are destroyed.
OldLibraryStore::~OldLibraryStore() { sqlite3_close(db_); }

std::unique_ptr<OldLibraryStore> openOldLibraryStore(const QUrl& storeUrl, QString* error) {
  QString ignored;
  // Lets the steps below write a message without checking for null.
  if (!error) error = &ignored;
  std::unique_ptr<OldLibraryStore> store(new OldLibraryStore());
  if (!store->copyFolder_.isValid()) {
    *error = kStoreErrorPrefix + QStringLiteral("no temporary folder: %1").arg(store->copyFolder_.errorString());
    return nullptr;
  }
  const QDir folder(store->copyFolder_.path());
  if (!copyStoreFiles(storeUrl.toLocalFile(), folder, error)) return nullptr;
  if (!store->open(folder.filePath(kOldStoreFileName), error)) return nullptr;
  return store;
}

bool OldLibraryStore::open(const QString& path, QString* error) {
  const QByteArray file = QFile::encodeName(path);
  // The copy is ours: let SQLite settle it into a single file with the rollback journal,
  // then read it without any further writing.
  sqlite3* settle = nullptr;
  // Without the create flag a missing file is an error, not a new empty database.
  int status = sqlite3_open_v2(file.constData(), &settle, SQLITE_OPEN_READWRITE, nullptr);
  if (status == SQLITE_OK) status = sqlite3_exec(settle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  // Taken before the close, which ends the connection that holds the message. The close itself is
  // needed after a failed open as well, since SQLite usually hands out a handle even then.
  const QString settleError = status == SQLITE_OK ? QString() : lastError(settle);
  sqlite3_close(settle);
  if (status != SQLITE_OK) {
    *error = kStoreErrorPrefix + settleError;
    return false;
  }
  if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    *error = kStoreErrorPrefix + lastError(db_);
    return false;
  }
  // Views and triggers of a foreign file must not run functions on our behalf.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // A quoted column the store lacks must fail, not read back as the text of its name.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);

  // Z_PRIMARYKEY gives each entity its number, its name and its parent's number. The numbers are
  // read from the file because rows, join tables and join columns are all identified by them.
  Statement keys(db_, QStringLiteral("SELECT Z_ENT, Z_NAME, Z_SUPER FROM Z_PRIMARYKEY"));
  if (!keys.prepared()) {
    *error = kStoreErrorPrefix + QStringLiteral("not a library store of the older format (%1)").arg(lastError(db_));
    return false;
  }
  while (keys.step()) {
    const int64_t number = sqlite3_column_int64(keys.get(), 0);
    const QString name = columnText(keys.get(), 1);
    numbers_.insert(name, number);
    names_.insert(number, name);
    supers_.insert(number, sqlite3_column_int64(keys.get(), 2));
  }
  if (keys.failed()) {
    *error = kStoreErrorPrefix + lastError(db_);
    return false;
  }
  // A file can have the key table and still lack documents; it is refused here, before a fetch is
  // tried.
  if (!numbers_.contains(kOldDocumentEntity)) {
    *error = kStoreErrorPrefix + QStringLiteral("not a library store of the older format (no %1)").arg(kOldDocumentEntity);
    return false;
  }
  return true;
}

// Rows of a subentity sit in the same table under their own number, so a fetch has to ask for all
// of them. If entity 3 has the child 7 and 7 has the child 9, asking for 3 gives 3, 7, 9. An
// unknown name gives an empty list.
std::vector<int64_t> OldLibraryStore::entityNumbers(const QString& entityName) const {
  const auto found = numbers_.find(entityName);
  if (found == numbers_.end()) return {};
  std::vector<int64_t> numbers{found.value()};
  // Breadth-first over the subentities; each number is taken once, so a cycle in a damaged
  // table cannot loop.
  for (size_t i = 0; i < numbers.size(); ++i) {
    for (auto it = supers_.begin(); it != supers_.end(); ++it) {
      if (it.value() == numbers[i] && std::find(numbers.begin(), numbers.end(), it.key()) == numbers.end())
        numbers.push_back(it.key());
    }
  }
  return numbers;
}

// Climbs the parent numbers until one is 0, which marks the root: with the parents 5 to 2, 2 to 1
// and 1 to 0, entity 5 ends at the name of entity 1. The depth limit ends the climb when the
// parents form a cycle.
QString OldLibraryStore::rootEntity(const QString& entityName) const {
  int64_t number = numbers_.value(entityName);
  for (int depth = 0; depth < numbers_.size() && supers_.value(number) != 0; ++depth) number = supers_.value(number);
  return names_.value(number);
}

// Returns the rows of the entity and its subentities, ordered by primary key. A failure is written
// through error, which must point to a string.
std::optional<std::vector<OldRecord>> OldLibraryStore::fetch(const QString& entityName, QString* error) const {
  const std::vector<int64_t> numbers = entityNumbers(entityName);
  const QString root = rootEntity(entityName);
  // The root's name comes from the file and becomes part of the table name, so it must be a plain
  // identifier.
  if (numbers.empty() || !isPlainIdentifier(root)) {
    *error = QStringLiteral("The old store has no entity %1").arg(entityName);
    return std::nullopt;
  }
  const std::vector<OldProperty> properties = oldEntityProperties(entityName);
  // Z_PK takes column 0, so property i is read from column i + 1 below. The columns and the
  // properties must keep the same order.
  QStringList columns{QStringLiteral("Z_PK")};
  for (const OldProperty& property : properties) columns << quoted(property.column);
  QStringList entities;
  for (int64_t number : numbers) entities << QString::number(number);
  // The table is named after the root in upper case: BaseEntity gives ZBASEENTITY. Z_ENT then
  // narrows the shared table to the wanted entities.
  Statement select(db_, QStringLiteral("SELECT %1 FROM %2 WHERE Z_ENT IN (%3) ORDER BY Z_PK")
                            .arg(columns.join(QLatin1Char(',')), quoted(QLatin1Char('Z') + root.toUpper()),
                                 entities.join(QLatin1Char(','))));
  std::vector<OldRecord> records;
  while (select.prepared() && select.step()) {
    OldRecord record;
    record.pk = sqlite3_column_int64(select.get(), 0);
    for (size_t i = 0; i < properties.size(); ++i) {
      Value value = columnValue(select.get(), static_cast<int>(i) + 1, properties[i].kind);
      if (!value.isMissing()) record.values.emplace(properties[i].name, std::move(value));
    }
    records.push_back(std::move(record));
  }
  // Also reached when the statement did not compile, for instance because the store lacks one of
  // the columns; no records are returned then, not even those already read.
  if (select.failed()) {
    *error = QStringLiteral("Error reading %1 from the old store: %2").arg(entityName, lastError(db_));
    return std::nullopt;
  }
  return records;
}

// Returns the row keys of a join table as pairs, owner first and target second, in whatever order
// SQLite delivers them. As in fetch, error must point to a string.
std::optional<OldRecordPairs> OldLibraryStore::fetchPairs(const QString& entityName, const QString& relationship,
                                                          QString* error) const {
  const OldEntityDescription* entity = oldEntityDescription(entityName);
  QString target;
  // The list is a temporary that lives only as long as the loop, so the target's name is copied
  // out of it.
  for (const OldManyToMany& relation : entity ? entity->manyToMany : std::vector<OldManyToMany>{}) {
    if (relation.name == relationship) target = relation.targetEntity;
  }
  if (!numbers_.contains(entityName) || !numbers_.contains(target)) {
    *error = QStringLiteral("The old store has no relationship %1 of %2").arg(relationship, entityName);
    return std::nullopt;
  }
  // With entity number 5, the relationship banks is looked for in the table Z_5BANKS.
  const QString table = QStringLiteral("Z_%1%2").arg(numbers_.value(entityName)).arg(relationship.toUpper());
  // Each side's column starts with "Z_" and that side's entity number, then a name.
  const auto sideColumn = [](const QStringList& names, int64_t number) {
    // The letter or underscore required after the number keeps 1 from matching a column of entity
    // 12: Z_1BANKS fits, Z_12TAGS does not.
    const QRegularExpression side(QStringLiteral("^Z_%1[A-Za-z_]").arg(number));
    for (const QString& name : names) {
      if (side.match(name).hasMatch() && isPlainIdentifier(name)) return name;
    }
    return QString();
  };
  QStringList names;
  // The table function takes the name as a bound value. For a table that does not exist it returns
  // no rows and no error, so that case is caught below, when no side column is found.
  Statement info(db_, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
  // Kept in a variable because SQLITE_STATIC makes SQLite use these bytes without copying them;
  // they must last until the last step.
  const QByteArray tableUtf8 = table.toUtf8();
  if (info.prepared()) sqlite3_bind_text(info.get(), 1, tableUtf8.constData(), -1, SQLITE_STATIC);
  while (info.prepared() && info.step()) names << columnText(info.get(), 0);
  const QString owner = sideColumn(names, numbers_.value(entityName));
  const QString related = sideColumn(names, numbers_.value(target));
  if (owner.isEmpty() || related.isEmpty()) {
    *error = QStringLiteral("The old store has no table %1 for %2 of %3").arg(table, relationship, entityName);
    return std::nullopt;
  }
  Statement select(db_, QStringLiteral("SELECT %1, %2 FROM %3").arg(quoted(owner), quoted(related), quoted(table)));
  OldRecordPairs pairs;
  while (select.prepared() && select.step())
    pairs.emplace_back(sqlite3_column_int64(select.get(), 0), sqlite3_column_int64(select.get(), 1));
  if (select.failed()) {
    *error = QStringLiteral("Error reading %1 of %2 from the old store: %3").arg(relationship, entityName, lastError(db_));
    return std::nullopt;
  }
  return pairs;
}

}  // namespace qd
