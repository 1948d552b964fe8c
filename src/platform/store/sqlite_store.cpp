#include "platform/store/sqlite_store.h"

#include "platform/store/collation.h"
#include "platform/store/short_search.h"
#include "platform/store/wal_checkpointer.h"
#include "platform/store/sql_value.h"
#include "platform/store/stored_row_view.h"
#include "platform/store/text_fold.h"

#include <sqlite3.h>

#include <algorithm>

namespace qd {
namespace {

// Holds key and value pairs: modelVersion, compared at opening, and nextRow, the first row id not
// yet handed out when the last batch was written.
constexpr const char* kMetaTable = "qd_meta";

// A text index merges its segments once this many lie on one level (SQLite's default is 4,
// its maximum 16). At 4, every commit of a sync window spends more time merging the two
// indexes than writing the rest of its rows; at 16 the merges are rarer and larger, a
// term's lookup visits a few more segments, and searches measured as fast or faster.
constexpr int kTextIndexMerge = 16;

QString columnType(AttributeType type) {
  switch (type) {
    case AttributeType::Bool:
    case AttributeType::Int16:
    case AttributeType::Int64:
    case AttributeType::Date: return "INTEGER";
    case AttributeType::Float:
    case AttributeType::Double: return "REAL";
    case AttributeType::Decimal:  // the key text must keep TEXT affinity: "1" is zero, not 1
    case AttributeType::String: return "TEXT";
    case AttributeType::Bytes: return "BLOB";
  }
  // Reached only by a value outside the enumeration; BLOB affinity would store what is bound
  // without converting it.
  return "BLOB";
}

// Plain ASCII folds as foldText folds it (only its case, A-Z), without a detour through UTF-16:
// searches fold the short texts of every row, a currency code for instance.
bool foldAscii(sqlite3_context* context, const char* text, int length, int options) {
  QByteArray folded(text, length);
  for (char& c : folded) {
    // A byte from 0x80 up belongs to a multi-byte character. False is returned before a result is
    // set, so foldFunction can still take the full route. The cast matters where char is signed:
    // 0xC3 would otherwise be negative and pass as ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    if ((options & kFoldCase) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  sqlite3_result_text(context, folded.constData(), length, SQLITE_TRANSIENT);
  return true;
}

// Backs qd_fold(text, options) in SQL, where options are foldText's flag bits. NULL stays NULL, so
// SQL that needs a text wraps the call in coalesce, as addFoldedTexts does.
void foldFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const char* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  // Asked after sqlite3_value_text, so that the length is that of the UTF-8 form just fetched.
  const int length = sqlite3_value_bytes(argv[0]);
  if (foldAscii(context, utf8, length, sqlite3_value_int(argv[1]))) return;
  QString text = QString::fromUtf8(utf8, length);
  QByteArray folded = foldText(text, sqlite3_value_int(argv[1])).toUtf8();
  sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// SQLite passes lengths in bytes and does not terminate the texts, so both lengths have to be
// used. The first argument is the pointer given at registration, which must outlive the
// connection.
int collate(void* sensitivity, int lengthA, const void* a, int lengthB, const void* b) {
  QString x = QString::fromUtf8(static_cast<const char*>(a), lengthA);
  QString y = QString::fromUtf8(static_cast<const char*>(b), lengthB);
  return localizedCompare(x, y, *static_cast<CaseSensitivity*>(sensitivity));
}

// An entity without large attributes has no side table at all, so statements that write to or
// delete from one must ask this first.
bool hasLargeAttributes(const EntityDescription& entity) {
  return std::any_of(entity.attributes().begin(), entity.attributes().end(), [](const auto& a) { return a.large; });
}

// Large values live in a side table, so that scans of the main table stay small; reads
// join it, and SQLite leaves the join out when a query does not use its columns.
QString largeTableName(const EntityDescription& entity) { return quotedIdentifier(entity.name() + "_large"); }

// The tables a statement reads: the side table only when `sql` names one of its columns
// (identifiers are always quoted, so the quoted name is a reliable sign).
QString tableExpression(const EntityDescription& entity, const QString& sql) {
  QString table = quotedIdentifier(entity.name());
  // A name that matches by accident, inside some other quoted text, costs only a join that the
  // query does not need; the rows found stay the same.
  bool usesLarge = std::any_of(entity.attributes().begin(), entity.attributes().end(), [&](const auto& a) {
    return a.large && sql.contains(quotedIdentifier(a.name));
  });
  if (!usesLarge) return table;
  // LEFT JOIN keeps rows that have no side row, and their large values read as NULL. USING merges
  // the two row ids, so a bare "qd_row" stays unambiguous in the select list, the condition and
  // the order.
  return QString("%1 LEFT JOIN %2 USING (\"qd_row\")").arg(table, largeTableName(entity));
}

// "INSERT INTO table (columns) VALUES (values)", with a column and a "?" added for each
// attribute of the entity that `takes`, in model order.
template <typename Takes>
QString insertStatement(const QString& table, QStringList columns, QStringList values,
                        const EntityDescription& entity, Takes takes) {
  // Column and placeholder are added together, so the two lists stay in step. Whoever binds the
  // statement has to follow the same model order after the leading values passed in.
  for (const auto& attribute : entity.attributes()) {
    if (!takes(attribute)) continue;
    columns << quotedIdentifier(attribute.name);
    values << "?";
  }
  return QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), values.join(", "));
}

// The statement that adds a row's texts to one of the entity's text indexes (the trigram
// index, the short index), or with `remove` takes them out again: a contentless index forgets
// a row only when told the exact texts it indexed.
QString searchEntrySql(const EntityDescription& entity, const QString& index, bool remove) {
  const QString table = quotedIdentifier(index);
  QStringList columns{"rowid"}, values{"?"};
  // FTS5 takes commands through a column named like the table itself. A removal of two texts reads
  // INSERT INTO t (t, rowid, a, b) VALUES ('delete', ?, ?, ?). The command is a literal, so the
  // parameters keep their numbers: 1 is the row, the texts follow from 2, in both forms.
  if (remove) {
    columns.prepend(table);
    values.prepend("'delete'");
  }
  return insertStatement(table, columns, values, entity,
                         [](const AttributeDescription& attribute) { return attribute.searchable; });
}

// The statement that stores a row's folded texts (its parameters those of searchEntrySql).
QString foldedEntrySql(const EntityDescription& entity) {
  QStringList columns{"\"qd_row\""}, values{"?"};
  for (const auto& attribute : entity.attributes()) {
    if (!attribute.searchable) continue;
    columns << quotedIdentifier(foldedColumnName(attribute));
    values << "?";
  }
  return QString("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(quotedIdentifier(foldedTableName(entity)), columns.join(", "), values.join(", "));
}

// "CREATE TABLE" of the entity's folded texts.
QString foldedTableSql(const EntityDescription& entity) {
  QStringList columns{"\"qd_row\" INTEGER PRIMARY KEY"};
  // The columns come in model order, on which the positional INSERT of addFoldedTexts relies.
  for (const auto& attribute : entity.attributes())
    if (attribute.searchable) columns << quotedIdentifier(foldedColumnName(attribute)) + " TEXT";
  return QString("CREATE TABLE %1 (%2)").arg(quotedIdentifier(foldedTableName(entity)), columns.join(", "));
}

// "CREATE INDEX" of the entity's scan indexes that the store lacks; named by their columns.
QStringList scanIndexSql(const EntityDescription& entity) {
  QStringList statements;
  // The column list is part of the name: columns date and kind of an entity Item give
  // Item_scan_date_kind. A changed list therefore gets an index of its own instead of being taken
  // for the old one by IF NOT EXISTS.
  for (const QStringList& columns : entity.scanIndexes()) {
    QStringList quoted;
    for (const QString& column : columns) quoted << quotedIdentifier(column);
    statements << QString("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                      .arg(quotedIdentifier(entity.name() + "_scan_" + columns.join('_')),
                           quotedIdentifier(entity.name()), quoted.join(", "));
  }
  return statements;
}

// The short index and the start indexes of the folded texts (short_search.h).
QStringList shortSearchSql(const EntityDescription& entity) {
  // Used for a new schema, where nothing exists yet; addShortSearch puts the same statements
  // together one by one for a store that has some of them.
  QStringList statements{shortIndexTableSql(entity)};
  for (const auto& attribute : entity.attributes())
    if (attribute.searchable) statements << foldedStartIndexSql(entity, attribute);
  return statements;
}

// The statement that inserts a new row into the main table, or with `large` into the side table;
// its parameters are the row id and then the entity's attributes of that table in model order.
QString insertSql(const EntityDescription& entity, bool large) {
  QStringList columns{"\"qd_row\""}, values{"?"};
  // A new row starts at version 1. It is a literal, so the row id stays parameter 1 and the
  // attributes begin at 2 in the main table and the side table alike. writeOne reports the same 1
  // to the caller.
  if (!large) {
    columns << "\"qd_version\"";
    values << "1";
  }
  return insertStatement(large ? largeTableName(entity) : quotedIdentifier(entity.name()), columns, values, entity,
                         [large](const AttributeDescription& attribute) { return attribute.large == large; });
}

// The ways in which opening can fail end here, as one exception type with a description for the
// user.
[[noreturn]] void failOpen(const QString& description) {
  throw CoreDataError(CoreDataError::Code::problemsWithStore, description);
}

// A write statement's shape: its kind, the entity and the attributes it sets.
QByteArray shapeOf(char kind, int entity, const std::vector<int>& attributes) {
  // Each number takes two bytes, low byte first, so the key needs no separators. Kind 'U' (85) for
  // entity 3 with attributes 1 and 258 gives the bytes 85 0, 3 0, 1 0, 2 1. Numbers below 65536
  // keep different shapes apart; the order of the attributes counts, because the statement's
  // parameters follow it.
  QByteArray shape;
  shape.reserve(4 + 2 * attributes.size());
  for (int number : {int(kind), entity}) shape.append(char(number & 0xFF)).append(char(number >> 8));
  for (int attribute : attributes) shape.append(char(attribute & 0xFF)).append(char(attribute >> 8));
  return shape;
}

// The rows of a batch in row order: neighbouring rows of a table and its indexes are written
// one after the other instead of all over them, and new rows come at the table's end in turn.
template <typename Row>
std::vector<const Row*> inRowOrder(const std::vector<Row>& rows) {
  // The result points into the given vector, so the batch must stay unchanged while it is walked.
  // Rows are grouped by entity first and rise by row id within one.
  std::vector<const Row*> ordered;
  ordered.reserve(rows.size());
  for (const Row& row : rows) ordered.push_back(&row);
  std::sort(ordered.begin(), ordered.end(), [](const Row* a, const Row* b) {
    return a->id.entity != b->id.entity ? a->id.entity < b->id.entity : a->id.row < b->id.row;
  });
  return ordered;
}

// What both connections set: reads go through a memory map and a 64 MB page cache, as scans
// of 100 000 records would otherwise copy every page from the file again (SQLite's default
// cache is 2 MB), and sorts stay in memory instead of spilling to temporary files.
constexpr const char* kReadPragmas[] = {"PRAGMA cache_size=-65536", "PRAGMA mmap_size=1073741824",
                                        "PRAGMA temp_store=MEMORY"};

// Runs SQL that takes no parameters and whose rows do not matter. The error argument may be null
// where the caller has no use for the reason.
bool execOn(sqlite3* db, const QString& sql, StoreError* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (error) {
    error->message = "statement failed: " + sql;
    // SQLite may fail without a message of its own, for instance when it cannot allocate one; the
    // connection's last error then stands in.
    error->details = {QString::fromUtf8(message ? message : sqlite3_errmsg(db))};
  }
  sqlite3_free(message);
  return false;
}

// Finalises on scope exit; for statements that are not cached.
struct StatementGuard {
  sqlite3_stmt* statement;
  // Finalising a null statement does nothing, so the guard may also hold one that was never
  // prepared.
  ~StatementGuard() { sqlite3_finalize(statement); }
};

}  // namespace

// Returns a store that is ready for use or throws; it does not return null. A file that does not
// exist yet is created and given the schema.
std::shared_ptr<SqliteStore> SqliteStore::open(const QString& path, std::shared_ptr<const ObjectModel> model) {
  // SQLite's allocation statistics take a process-wide mutex on every allocation, and a
  // save makes hundreds of thousands; nothing here reads them. Settable only before SQLite's
  // first use (it then refuses, and the statistics stay on).
  static const int statistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)statistics;
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own locking on the connection, so two threads must not use the
  // writer at the same time.
  int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the message and has to be closed.
    // Only when SQLite could not allocate the handle is it null, and sqlite3_close accepts that.
    QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString("out of memory");
    sqlite3_close(db);
    failOpen(QString("cannot open %1: %2").arg(path, message));
  }
  // From here the store owns the handle: an exception in a later step destroys the store, whose
  // destructor closes the connection.
  std::shared_ptr<SqliteStore> store(new SqliteStore(path, std::move(model), db));
  StoreError error;
  // The first statement reads the header: a file that is no database fails here.
  bool usable = store->exec("PRAGMA journal_mode=WAL", &error) && store->exec("PRAGMA synchronous=NORMAL", &error);
  for (const char* pragma : kReadPragmas) usable = usable && store->exec(pragma, &error);
  if (!usable) failOpen(QString("%1 is not a usable database: %2").arg(path, error.details.join("; ")));
  store->checkpointer_ = std::make_unique<WalCheckpointer>(path, db);
  // Has to come before checkSchema, which may fill the folded texts with qd_fold.
  registerFunctions(db);
  store->checkSchema();
  // Has to follow checkSchema, as it changes settings inside the text indexes that checkSchema
  // creates or adds.
  store->setTextIndexMerging();
  store->addTitleLists();
  // Comes last, so that the reader parses the finished schema and the writer's setup does not meet
  // a second connection.
  store->openReader();
  return store;
}

// Builds the SQL texts that depend only on the model; no statement runs here. The vectors get one
// element per entity and are later read by entity index, so the model must list its entities in
// index order.
SqliteStore::SqliteStore(QString path, std::shared_ptr<const ObjectModel> model, sqlite3* db)
    : path_(std::move(path)), model_(std::move(model)) {
  writer_.db = db;
  // Made once: a sync run or a save reads and indexes thousands of single rows.
  for (const auto& entity : model_->entities()) {
    std::vector<QString> quoted;
    // The row id and the version lead both lists, which is why readRow finds them in columns 0 and
    // 1 and attribute i in column i + 2.
    QStringList columns{"\"qd_row\"", "\"qd_version\""};
    QStringList columnsWithLarge = columns;
    for (const auto& attribute : entity->attributes()) {
      quoted.push_back(quotedIdentifier(attribute.name));
      columnsWithLarge << quoted.back();
      // A NULL in place of a large column keeps the positions that readRow counts on. As the
      // column's name does not appear in the text, tableExpression also leaves the side table out.
      columns << (attribute.large ? QString("NULL") : quoted.back());
    }
    quotedColumns_.push_back(std::move(quoted));
    selectLists_.push_back({columns.join(", "), columnsWithLarge.join(", ")});
    const QString& all = selectLists_.back()[1];
    rowQueries_.push_back(
        QString("SELECT %1 FROM %2 WHERE \"qd_row\" = ?").arg(all, tableExpression(*entity, all)));
    // In these pairs the first text inserts and the second removes; writeSearchEntries picks by
    // the entry's remove flag.
    searchEntries_.push_back({searchEntrySql(*entity, searchTableName(*entity), false),
                              searchEntrySql(*entity, searchTableName(*entity), true)});
    foldedEntries_.push_back({foldedEntrySql(*entity),
                              QString("DELETE FROM %1 WHERE \"qd_row\" = ?").arg(quotedIdentifier(foldedTableName(*entity)))});
    shortEntries_.push_back({searchEntrySql(*entity, shortIndexTableName(*entity), false),
                             searchEntrySql(*entity, shortIndexTableName(*entity), true)});
    QStringList searchable, folded;
    std::vector<int> places;
    for (const auto& attribute : entity->attributes()) {
      // The place is the position among the searchable attributes alone, -1 for the others. With a
      // searchable first and third attribute and a plain second one the places are 0, -1, 1.
      // SearchEntry and the folded columns count in these places.
      places.push_back(attribute.searchable ? int(searchable.size()) : -1);
      if (!attribute.searchable) continue;
      searchable << quotedIdentifier(attribute.name);
      folded << quotedIdentifier(foldedColumnName(attribute));
    }
    searchPlaces_.push_back(std::move(places));
    const QString texts = searchable.join(", ");
    // Entities without searchable attributes get an empty text here and for the folded texts, to
    // keep the index aligned. Neither may be prepared for them; unindex asks
    // hasSearchableAttributes first.
    indexedTextQueries_.push_back(
        searchable.isEmpty()
            ? QString()
            : QString("SELECT %1 FROM %2 WHERE \"qd_row\" = ?").arg(texts, tableExpression(*entity, texts)));
    foldedTextQueries_.push_back(searchable.isEmpty() ? QString()
                                                      : QString("SELECT %1 FROM %2 WHERE \"qd_row\" = ?")
                                                            .arg(folded.join(", "),
                                                                 quotedIdentifier(foldedTableName(*entity))));
    insertQueries_.push_back({insertSql(*entity, false), insertSql(*entity, true)});
  }
}

SqliteStore::~SqliteStore() {
  // The writer closes last: the last connection to a file checkpoints it and removes its log,
  // which a read-only one cannot.
  const auto close = [](Connection& connection) {
    // sqlite3_close refuses a connection that still has statements, so they are finalised first.
    // The entries of shapedStatements_ came out of prepare and must not be finalised a second
    // time.
    for (sqlite3_stmt* statement : std::as_const(connection.statements)) sqlite3_finalize(statement);
    sqlite3_close(connection.db);
  };
  if (reader_) close(*reader_);
  // The checkpointer was given the writer's handle, so it has to go before that handle is closed.
  checkpointer_.reset();
  close(writer_);
}

// Sets up the read-only connection if it can. A failure is no error for the store: reader_ simply
// stays empty.
void SqliteStore::openReader() {
  // A second connection to a file without a log would wait for every write, and one to a
  // database without a file (in memory, temporary) would open another, empty one.
  sqlite3_stmt* mode = nullptr;
  if (sqlite3_prepare_v2(writer_.db, "PRAGMA journal_mode", -1, &mode, nullptr) != SQLITE_OK) return;
  StatementGuard modeGuard{mode};
  const bool wal = sqlite3_step(mode) == SQLITE_ROW &&
                   qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal") == 0;
  const char* file = sqlite3_db_filename(writer_.db, "main");
  if (!wal || !file || !*file) return;
  auto reader = std::make_unique<Connection>();
  if (sqlite3_open_v2(file, &reader->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // Even a failed open can leave a handle behind that has to be closed.
    sqlite3_close(reader->db);
    return;
  }
  bool usable = true;
  for (const char* pragma : kReadPragmas) usable = usable && execOn(reader->db, pragma, nullptr);
  // Functions and collations belong to one connection. Without them here, a condition with qd_fold
  // or an order with qd_localized would run on the writer and fail on the reader.
  registerFunctions(reader->db);
  // Its first read parses the schema: a reader that cannot is no reader.
  usable = usable && execOn(reader->db, "SELECT count(*) FROM sqlite_master", nullptr);
  if (!usable) {
    sqlite3_close(reader->db);
    return;
  }
  reader_ = std::move(reader);
}

void SqliteStore::registerFunctions(sqlite3* db) {
  // Static because SQLite keeps only the address and collate reads through it for as long as a
  // connection lives.
  static CaseSensitivity sensitive = CaseSensitivity::Sensitive, insensitive = CaseSensitivity::Insensitive;
  // DETERMINISTIC promises the same result for the same arguments, which lets SQLite compute a
  // call with constant arguments once per statement instead of once per row. A folding that
  // depended on outside state would break that promise.
  sqlite3_create_function(db, "qd_fold", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction, nullptr,
                          nullptr);
  sqlite3_create_collation(db, "qd_localized", SQLITE_UTF8, &sensitive, collate);
  sqlite3_create_collation(db, "qd_localized_ci", SQLITE_UTF8, &insensitive, collate);
}

// Sorts files into three kinds: an empty database gets the schema, a store of the same model
// version gets the tables and indexes it lacks, and anything else is refused with an exception
// before it is changed.
void SqliteStore::checkSchema() {
  StoreError error;
  sqlite3_stmt* tables = prepare("SELECT count(*) FROM sqlite_master", &error);
  if (!tables || sqlite3_step(tables) != SQLITE_ROW) failOpen(path_ + " cannot be read: " + lastError("").message);
  int64_t tableCount = sqlite3_column_int64(tables, 0);
  // The statement is cached and would otherwise stay open; an unfinished read can stand in the way
  // of the schema changes that follow.
  sqlite3_reset(tables);
  if (tableCount == 0) {
    createSchema();
    return;
  }
  sqlite3_stmt* version = prepare(QString("SELECT value FROM %1 WHERE key = ?").arg(kMetaTable), &error);
  // Preparing fails when there is no such table, which marks a database that has tables but was
  // not made by createSchema.
  if (!version) failOpen(path_ + " is no record store of this application");
  // The length -1 lets SQLite read up to the terminator, and STATIC skips the copy, since a
  // literal does not go away.
  sqlite3_bind_text(version, 1, "modelVersion", -1, SQLITE_STATIC);
  QString stored;
  if (sqlite3_step(version) == SQLITE_ROW)
    stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(version, 0)));
  sqlite3_reset(version);
  // Only an equal version is accepted. Without a stored version the text stays empty, which does
  // not match a named version either.
  if (stored != model_->version())
    failOpen(QString("%1 was written with another object model (%2, expected %3)")
                 .arg(path_, stored, model_->version()));
  // The order matters: addShortSearch fills its index from the folded texts and puts its start
  // indexes on that table, so the table must exist and be filled first.
  addFoldedTexts();
  addShortSearch();
  addScanIndexes();
  sqlite3_stmt* next = prepare(QString("SELECT value FROM %1 WHERE key = 'nextRow'").arg(kMetaTable), &error);
  int64_t storedNext = (next && sqlite3_step(next) == SQLITE_ROW) ? sqlite3_column_int64(next, 0) : 1;
  if (next) sqlite3_reset(next);
  // The larger of the two wins. With a recorded counter of 40 and a row 57 in some table, the next
  // id is 58, so an id that is in use is not handed out again.
  nextRow_ = std::max(storedNext, highestStoredRow() + 1);
}

// Gives an older store its folded texts. Each entity has a transaction of its own, and the table's
// existence is the mark that the work is done; creating and filling therefore have to be committed
// together, or a half-filled table would be taken for a complete one.
void SqliteStore::addFoldedTexts() {
  StoreError error;
  for (const auto& entity : model_->entities()) {
    if (!entity->hasSearchableAttributes() || hasSchemaObject(foldedTableName(*entity))) continue;
    // One expression per searchable attribute, in the model order of foldedTableSql's columns,
    // because the INSERT names no columns. qd_fold passes NULL through, so coalesce stores an
    // unset text as an empty one.
    QStringList texts;
    for (const auto& attribute : entity->attributes())
      if (attribute.searchable) texts << QString("coalesce(qd_fold(%1, %2), '')").arg(quotedIdentifier(attribute.name)).arg(kFoldCase | kFoldDiacritics);
    const QString all = texts.join(", ");
    const bool ok = exec("BEGIN IMMEDIATE", &error) && exec(foldedTableSql(*entity), &error) &&
                    exec(QString("INSERT INTO %1 SELECT \"qd_row\", %2 FROM %3")
                             .arg(quotedIdentifier(foldedTableName(*entity)), all, tableExpression(*entity, all)),
                         &error) &&
                    exec("COMMIT", &error);
    if (!ok) {
      exec("ROLLBACK", &error);
      failOpen(QString("cannot add the folded texts to %1: %2").arg(path_, error.details.join("; ")));
    }
  }
}

// Runs at each opening of an existing store; IF NOT EXISTS makes it a no-op once the indexes are
// there.
void SqliteStore::addScanIndexes() {
  StoreError error;
  for (const auto& entity : model_->entities())
    for (const QString& statement : scanIndexSql(*entity))
      if (!exec(statement, &error))
        failOpen(QString("cannot add an index to %1: %2").arg(path_, error.details.join("; ")));
}

// Finds tables and indexes alike, as sqlite_master lists both by name. A schema that cannot be
// read throws instead of counting as absent, which would lead to a second attempt to create
// things.
bool SqliteStore::hasSchemaObject(const QString& name) {
  StoreError error;
  sqlite3_stmt* exists = prepare("SELECT 1 FROM sqlite_master WHERE name = ?", &error);
  if (!exists) failOpen(path_ + " cannot be read: " + error.message);
  const QByteArray utf8 = name.toUtf8();
  sqlite3_bind_text(exists, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(exists) == SQLITE_ROW;
  sqlite3_reset(exists);
  return found;
}

// Adds whichever of the start indexes and the short index the store lacks, in one transaction per
// entity. Start indexes are filled by SQLite when they are created; the short index is a separate
// table of terms that fillShortIndex has to fill.
void SqliteStore::addShortSearch() {
  for (const auto& entity : model_->entities()) {
    if (!entity->hasSearchableAttributes()) continue;
    QStringList missing;
    for (const auto& attribute : entity->attributes())
      if (attribute.searchable && !hasSchemaObject(foldedStartIndexName(*entity, attribute)))
        missing << foldedStartIndexSql(*entity, attribute);
    // The index table is filled in the transaction that creates it, so its existence means that it
    // is complete. Filling one that was already there would enter its rows twice.
    const bool fill = !hasSchemaObject(shortIndexTableName(*entity));
    if (fill) missing << shortIndexTableSql(*entity);
    if (missing.isEmpty()) continue;
    StoreError error;
    bool ok = exec("BEGIN IMMEDIATE", &error);
    for (const QString& statement : missing) ok = ok && exec(statement, &error);
    // When the index needs no filling, the transaction commits right after the statements;
    // otherwise only after a fill that succeeded.
    ok = ok && (!fill || fillShortIndex(*entity, &error)) && exec("COMMIT", &error);
    if (!ok) {
      exec("ROLLBACK", &error);
      failOpen(QString("cannot add the short search index to %1: %2").arg(path_, error.details.join("; ")));
    }
  }
}

// Computes the terms of each stored row from its folded texts and enters them. It relies on the
// caller's transaction, both for speed and so that a failure halfway leaves nothing behind.
bool SqliteStore::fillShortIndex(const EntityDescription& entity, StoreError* error) {
  QStringList columns;
  for (const auto& attribute : entity.attributes())
    if (attribute.searchable) columns << quotedIdentifier(foldedColumnName(attribute));
  sqlite3_stmt* rows = nullptr;
  const QByteArray sql = QString("SELECT \"qd_row\", %1 FROM %2")
                             .arg(columns.join(", "), quotedIdentifier(foldedTableName(entity)))
                             .toUtf8();
  // Prepared outside the cache, as it runs at most once per entity and opening; the insertion is
  // cached because later saves use it too.
  if (sqlite3_prepare_v2(writer_.db, sql.constData(), -1, &rows, nullptr) != SQLITE_OK) {
    if (error) *error = lastError("cannot read the folded texts of " + entity.name());
    return false;
  }
  StatementGuard guard{rows};
  sqlite3_stmt* insert = prepare(shortEntries_[entity.index()][0], error);
  if (!insert) return false;
  int rc;
  while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
    sqlite3_bind_int64(insert, 1, sqlite3_column_int64(rows, 0));
    // Result column 0 and parameter 1 are the row id. Text i is therefore read from column i + 1
    // and bound to parameter i + 2.
    for (int i = 0; i < columns.size(); ++i) {
      const QString folded = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, i + 1)),
                                               sqlite3_column_bytes(rows, i + 1));
      bindSqlValue(insert, i + 2, SqlValue::ofText(shortIndexTerms(folded)));
    }
    const bool ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    if (!ok) {
      if (error) *error = lastError("cannot index the short texts of " + entity.name());
      return false;
    }
  }
  // The loop also ends when a read fails. Only SQLITE_DONE means that the last row was reached,
  // and anything else must make the caller roll back.
  if (rc != SQLITE_DONE && error) *error = lastError("cannot read the folded texts of " + entity.name());
  return rc == SQLITE_DONE;
}

// Brings the merge setting of both text indexes of an entity to kTextIndexMerge.
void SqliteStore::setTextIndexMerging() {
  for (const auto& entity : model_->entities()) {
    if (!entity->hasSearchableAttributes()) continue;
    for (const QString& index : {searchTableName(*entity), shortIndexTableName(*entity)}) {
      // An index keeps its settings in its "_config" table; a missing row is the default.
      // Only speed depends on it: a store another writer holds just now is set at its next opening.
      sqlite3_stmt* stored =
          prepare(QString("SELECT v FROM %1 WHERE k = 'automerge'").arg(quotedIdentifier(index + "_config")), nullptr);
      if (!stored) continue;
      const bool current = sqlite3_step(stored) == SQLITE_ROW && sqlite3_column_int(stored, 0) == kTextIndexMerge;
      sqlite3_reset(stored);
      // Written only when it differs, so that an ordinary opening takes no write lock for it. FTS5
      // takes a setting as a row whose table-named column holds the setting's name and whose rank
      // holds the value.
      if (!current)
        exec(QString("INSERT INTO %1 (%1, rank) VALUES ('automerge', %2)").arg(quotedIdentifier(index)).arg(kTextIndexMerge),
             nullptr);
    }
  }
}

// The row id is the table's key, so max finds it at the table's end without a scan. An empty table
// yields NULL, which reads as 0 and does not raise the result.
int64_t SqliteStore::highestStoredRow() {
  int64_t highest = 0;
  StoreError error;
  for (const auto& entity : model_->entities()) {
    sqlite3_stmt* statement =
        prepare(QString("SELECT max(\"qd_row\") FROM %1").arg(quotedIdentifier(entity->name())), &error);
    if (statement && sqlite3_step(statement) == SQLITE_ROW)
      highest = std::max<int64_t>(highest, sqlite3_column_int64(statement, 0));
    if (statement) sqlite3_reset(statement);
  }
  return highest;
}

// Collects the statements for the whole model and runs them in one transaction together with the
// metadata, so that a file holds either a complete schema or none. An interrupted creation leaves
// an empty database, which the next opening fills again.
void SqliteStore::createSchema() {
  QStringList statements;
  statements << QString("CREATE TABLE %1 (key TEXT PRIMARY KEY, value)").arg(kMetaTable);
  for (const auto& entity : model_->entities()) {
    QString table = quotedIdentifier(entity->name());
    QStringList columns{"\"qd_row\" INTEGER PRIMARY KEY", "\"qd_version\" INTEGER NOT NULL"};
    QStringList largeColumns{"\"qd_row\" INTEGER PRIMARY KEY"};
    QStringList searchColumns;
    for (const auto& attribute : entity->attributes()) {
      (attribute.large ? largeColumns : columns) << quotedIdentifier(attribute.name) + " " + columnType(attribute.type);
      if (attribute.indexed)
        statements << QString("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(attribute.unique ? "UNIQUE " : "",
                               quotedIdentifier(entity->name() + "_" + attribute.name), table,
                               quotedIdentifier(attribute.name));
      if (attribute.searchable) searchColumns << quotedIdentifier(attribute.name);
    }
    // Inserted right after the metadata table, and so ahead of the index statements already
    // collected, which name this table.
    statements.insert(1, QString("CREATE TABLE %1 (%2)").arg(table, columns.join(", ")));
    // The list starts with the row id, so more than one entry means at least one large attribute.
    // That is the same condition as in hasLargeAttributes.
    if (largeColumns.size() > 1)
      statements.insert(1, QString("CREATE TABLE %1 (%2)").arg(largeTableName(*entity), largeColumns.join(", ")));
    // Contentless: the folded texts are only indexed, never stored a second time.
    if (!searchColumns.isEmpty())
      statements << QString("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='', "
                            "tokenize='trigram case_sensitive 1')")
                        .arg(quotedIdentifier(searchTableName(*entity)), searchColumns.join(", "))
                 << foldedTableSql(*entity) << shortSearchSql(*entity);
    statements << scanIndexSql(*entity);
  }
  StoreError error;
  bool ok = exec("BEGIN IMMEDIATE", &error);
  for (const QString& statement : statements) ok = ok && exec(statement, &error);
  // Can be prepared only after the statements have run, because SQLite looks up the table while
  // preparing.
  sqlite3_stmt* meta = ok ? prepare(QString("INSERT INTO %1 VALUES ('modelVersion', ?), ('nextRow', 1)")
                                        .arg(kMetaTable),
                                    &error)
                          : nullptr;
  if (meta) {
    QByteArray version = model_->version().toUtf8();
    sqlite3_bind_text(meta, 1, version.constData(), static_cast<int>(version.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(meta) == SQLITE_DONE;
    sqlite3_reset(meta);
  }
  // The commit depends on the metadata row too; a schema without its version would be refused at
  // the next opening.
  ok = meta && ok && exec("COMMIT", &error);
  if (!ok) {
    exec("ROLLBACK", &error);
    failOpen(QString("cannot create the schema in %1: %2").arg(path_, error.details.join("; ")));
  }
}

// The counter runs across the entities, so a row number names one record in the whole store. The
// result of write is keyed by the row alone and depends on that. An id that is never saved just
// leaves a gap.
ObjectId SqliteStore::allocateId(const EntityDescription& entity) { return ObjectId{entity.index(), nextRow_++}; }

// Returns a statement owned by the connection's cache, ready for binding; callers reset it after
// use and must not finalise it. The SQL text is the key, so the same text gives the same
// statement: preparing it again while its rows are still being stepped would start that read over.
sqlite3_stmt* SqliteStore::prepare(Connection& connection, const QString& sql, StoreError* error) {
  auto it = connection.statements.constFind(sql);
  if (it != connection.statements.constEnd()) {
    // A reset keeps the old bindings, so they are cleared as well; a parameter left unbound is
    // then NULL and not the value of an earlier call.
    sqlite3_reset(*it);
    sqlite3_clear_bindings(*it);
    return *it;
  }
  sqlite3_stmt* statement = nullptr;
  QByteArray utf8 = sql.toUtf8();
  // PERSISTENT tells SQLite that the statement will be kept for long, so it does not take up the
  // connection's small fast memory.
  if (sqlite3_prepare_v3(connection.db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                         &statement, nullptr) != SQLITE_OK) {
    if (error) *error = lastError(connection, "cannot prepare " + sql);
    return nullptr;
  }
  connection.statements.insert(sql, statement);
  return statement;
}

// Saves building a long SQL text only to find it in the cache: the text is made on the first use
// of a shape alone. The shape must determine the text completely, or rows with another set of
// columns would get the wrong statement.
sqlite3_stmt* SqliteStore::prepareShaped(const QByteArray& shape, const std::function<QString()>& sql,
                                         StoreError* error) {
  if (auto it = shapedStatements_.constFind(shape); it != shapedStatements_.constEnd()) {
    sqlite3_reset(*it);
    sqlite3_clear_bindings(*it);
    return *it;
  }
  sqlite3_stmt* statement = prepare(sql(), error);
  if (statement) shapedStatements_.insert(shape, statement);
  return statement;
}

bool SqliteStore::exec(const QString& sql, StoreError* error) { return execOn(writer_.db, sql, error); }

// Reads the connection's current error state, so it has to be called before another statement runs
// on that connection. The extended code is included because it separates cases that share a
// message.
StoreError SqliteStore::lastError(const Connection& connection, const QString& what) {
  StoreError error;
  error.message = what;
  error.details << QString("%1 (SQLite %2)")
                       .arg(QString::fromUtf8(sqlite3_errmsg(connection.db)))
                       .arg(sqlite3_extended_errcode(connection.db));
  return error;
}

const QString& SqliteStore::selectList(const EntityDescription& entity, bool withLarge) const {
  return selectLists_[entity.index()][withLarge ? 1 : 0];
}

// Expects the columns in the order of selectList. Without large values their columns hold NULL and
// stay unset here; withLarge in the row tells that case apart from a large value that really is
// unset.
StoredRow SqliteStore::readRow(sqlite3_stmt* statement, const EntityDescription& entity, bool withLarge) const {
  StoredRow row;
  row.id = ObjectId{entity.index(), sqlite3_column_int64(statement, 0)};
  row.version = sqlite3_column_int64(statement, 1);
  row.withLarge = withLarge;
  // Most columns of a row are NULL: they stay unset in place rather than being made and moved.
  row.values.resize(entity.attributeCount());
  for (int i = 0; i < entity.attributeCount(); ++i)
    if (sqlite3_column_type(statement, i + 2) != SQLITE_NULL)
      row.values[i] = valueFromColumn(statement, i + 2, entity.attribute(i).type);
  return row;
}

namespace {

// Binds in vector order from parameter first on, counted from 1. A start of 2 leaves room for a
// row id bound separately.
void bindAll(sqlite3_stmt* statement, const std::vector<SqlValue>& bindings, int first = 1) {
  for (size_t i = 0; i < bindings.size(); ++i) bindSqlValue(statement, first + static_cast<int>(i), bindings[i]);
}

}  // namespace

std::optional<std::vector<StoredRow>> SqliteStore::selectRows(Connection& connection, const EntityDescription& entity,
                                                              const SqlFragment& where, const QString& order,
                                                              int limit, int offset, StoreError* error) {
  // The condition and the order are both searched for large columns, since either may name one
  // while the select list shows NULL in its place.
  QString sql = QString("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT ? OFFSET ?")
                    .arg(selectList(entity, false), tableExpression(entity, where.sql + order), where.sql,
                         order.isEmpty() ? "\"qd_row\"" : order);
  sqlite3_stmt* statement = prepare(connection, sql, error);
  if (!statement) return std::nullopt;
  bindAll(statement, where.bindings);
  // The condition's parameters come first in the text: with two of them, the limit is number 3 and
  // the offset number 4.
  int next = static_cast<int>(where.bindings.size()) + 1;
  // A limit of 0 or less means no limit, for which SQLite takes -1. Because the clause is always
  // there, queries with and without a window share one cached statement.
  sqlite3_bind_int64(statement, next, limit > 0 ? limit : -1);
  sqlite3_bind_int64(statement, next + 1, offset);
  std::vector<StoredRow> rows;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) rows.push_back(readRow(statement, entity, false));
  if (rc != SQLITE_DONE) {
    if (error) *error = lastError(connection, "fetch of " + entity.name() + " failed");
    sqlite3_reset(statement);
    return std::nullopt;
  }
  sqlite3_reset(statement);
  return rows;
}

QString SqliteStore::tablesReadBy(const EntityDescription& entity, const QString& sql) const {
  return tableExpression(entity, sql);
}

std::optional<std::vector<int64_t>> SqliteStore::selectRowIds(Connection& connection, const EntityDescription& entity,
                                                              const SqlFragment& where, StoreError* error,
                                                              const QString& order, int limit, int offset) {
  // LIMIT and OFFSET are added only when one of them is asked for. Without an order the ids come
  // as SQLite finds them, unlike selectRows, which falls back to the row id.
  const bool window = limit > 0 || offset > 0;
  const QString sql = QString("SELECT \"qd_row\" FROM %1 WHERE %2").arg(tableExpression(entity, where.sql + order), where.sql) +
                      (order.isEmpty() ? QString() : " ORDER BY " + order) + (window ? " LIMIT ? OFFSET ?" : "");
  sqlite3_stmt* statement = prepare(connection, sql, error);
  if (!statement) return std::nullopt;
  bindAll(statement, where.bindings);
  if (window) {
    const int next = static_cast<int>(where.bindings.size()) + 1;
    // An offset without a limit still needs a LIMIT in SQLite, so -1 stands for an unlimited one.
    sqlite3_bind_int64(statement, next, limit > 0 ? limit : -1);
    sqlite3_bind_int64(statement, next + 1, offset);
  }
  std::vector<int64_t> ids;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(statement, 0));
  sqlite3_reset(statement);
  if (rc != SQLITE_DONE) {
    if (error) *error = lastError(connection, "fetch of " + entity.name() + " failed");
    return std::nullopt;
  }
  return ids;
}

// Prepares and binds a query that returns the row id in column 0 and columns[i] in column i + 1.
// The caller steps and resets it.
sqlite3_stmt* SqliteStore::prepareRowSelect(Connection& connection, const EntityDescription& entity,
                                            const SqlFragment& where, const std::vector<int>& columns,
                                            StoreError* error) {
  QStringList names{"\"qd_row\""};
  for (int index : columns) names << quotedIdentifier(entity.attribute(index).name);
  const QString selected = names.join(", ");
  sqlite3_stmt* statement = prepare(
      connection,
      QString("SELECT %1 FROM %2 WHERE %3").arg(selected, tableExpression(entity, selected + where.sql), where.sql),
      error);
  if (statement) bindAll(statement, where.bindings);
  return statement;
}

// Sorts in memory what would otherwise need a subquery per row: first it reads each referenced
// entity's sort values into a hash by uid, then the matching rows with their own sort columns, and
// hands both to orderStoredRows. The cost is one pass over each referenced table, however many
// rows match.
std::optional<std::vector<int64_t>> SqliteStore::selectOrderedRowIds(Connection& connection,
                                                                     const EntityDescription& entity,
                                                                     const SqlFragment& where,
                                                                     const std::vector<StoredOrderTerm>& terms,
                                                                     StoreError* error) {
  // The referenced values by the referencing uid, which "uid = <attribute>" matches byte for byte.
  std::vector<QHash<QByteArray, StoredSortValue>> referenced(terms.size());
  for (size_t t = 0; t < terms.size(); ++t) {
    if (!terms[t].referenced) continue;
    const EntityDescription& target = *terms[t].referenced;
    const QString value = quotedIdentifier(target.attribute(terms[t].referencedAttribute).name);
    sqlite3_stmt* statement =
        prepare(connection,
                QString("SELECT \"uid\", %1 FROM %2 WHERE \"uid\" IS NOT NULL").arg(value, tableExpression(target, value)),
                error);
    if (!statement) return std::nullopt;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      const StoredSortValue uid = StoredSortValue::fromColumn(statement, 0);
      // The kind goes in front of the bytes, so a text and a blob with equal bytes stay different
      // keys, as they are unequal to SQLite.
      referenced[t].insert(char(uid.kind) + uid.bytes, StoredSortValue::fromColumn(statement, 1));
    }
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
      if (error) *error = lastError(connection, "reading " + target.name() + " failed");
      return std::nullopt;
    }
  }
  std::vector<int> attributes;
  for (const StoredOrderTerm& term : terms) attributes.push_back(term.attribute);
  sqlite3_stmt* statement = prepareRowSelect(connection, entity, where, attributes, error);
  if (!statement) return std::nullopt;
  std::vector<int64_t> rows;
  // Held by column: values[t][r] belongs to term t and to rows[r], so each row adds exactly one
  // value to each term.
  std::vector<std::vector<StoredSortValue>> values(terms.size());
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    rows.push_back(sqlite3_column_int64(statement, 0));
    for (size_t t = 0; t < terms.size(); ++t) {
      StoredSortValue value = StoredSortValue::fromColumn(statement, static_cast<int>(t) + 1);
      if (terms[t].referenced) {
        // Only texts and blobs were entered with bytes that identify them. Another kind, NULL
        // included, gets an empty sort value, and so does a uid that no referenced row has; the
        // row itself stays in the result.
        const bool isKey = value.kind == StoredSortValue::Kind::Text || value.kind == StoredSortValue::Kind::Blob;
        value = isKey ? referenced[t].value(char(value.kind) + value.bytes) : StoredSortValue();
      }
      values[t].push_back(std::move(value));
    }
  }
  sqlite3_reset(statement);
  if (rc != SQLITE_DONE) {
    if (error) *error = lastError(connection, "fetch of " + entity.name() + " failed");
    return std::nullopt;
  }
  std::vector<StoredSortColumn> columns;
  for (const StoredOrderTerm& term : terms) columns.push_back(term.order);
  return orderStoredRows(rows, values, columns);
}

std::optional<std::vector<std::pair<int64_t, std::vector<Value>>>> SqliteStore::selectRowValues(
    Connection& connection, const EntityDescription& entity, const SqlFragment& where,
    const std::vector<int>& columns, StoreError* error) {
  // Column 0 of the result is the row id, which is why the requested values are read from i + 1.
  sqlite3_stmt* statement = prepareRowSelect(connection, entity, where, columns, error);
  if (!statement) return std::nullopt;
  std::vector<std::pair<int64_t, std::vector<Value>>> rows;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<Value> values(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
      values[i] = valueFromColumn(statement, static_cast<int>(i) + 1, entity.attribute(columns[i]).type);
    rows.emplace_back(sqlite3_column_int64(statement, 0), std::move(values));
  }
  sqlite3_reset(statement);
  if (rc != SQLITE_DONE) {
    if (error) *error = lastError(connection, "reading " + entity.name() + " failed");
    return std::nullopt;
  }
  return rows;
}

std::optional<int64_t> SqliteStore::count(Connection& connection, const EntityDescription& entity,
                                          const SqlFragment& where, StoreError* error) {
  sqlite3_stmt* statement =
      prepare(connection, QString("SELECT count(*) FROM %1 WHERE %2").arg(tableExpression(entity, where.sql), where.sql),
              error);
  if (!statement) return std::nullopt;
  bindAll(statement, where.bindings);
  // count(*) without grouping gives exactly one row, 0 when nothing matches, so a step without a
  // row is a failure and not an empty result.
  if (sqlite3_step(statement) != SQLITE_ROW) {
    if (error) *error = lastError(connection, "count of " + entity.name() + " failed");
    sqlite3_reset(statement);
    return std::nullopt;
  }
  int64_t result = sqlite3_column_int64(statement, 0);
  sqlite3_reset(statement);
  return result;
}

// Streams rows to the visitor without building values for them. A row's columns are the
// attributes, then one result per condition, then the row id if asked for. The visitor must not
// run the same query on this connection, since it would get the very statement that is being
// stepped.
bool SqliteStore::visitValues(Connection& connection, const EntityDescription& entity, const SqlFragment& where,
                              const std::vector<int>& columns, const std::vector<SqlFragment>& conditions,
                              bool rowNumbers, const std::function<void(const StoredRowView&)>& visit,
                              StoreError* error) {
  QStringList names;
  std::vector<SqlValue> bindings;
  for (int index : columns) names << quotedIdentifier(entity.attribute(index).name);
  for (const SqlFragment& condition : conditions) {
    names << "(" + condition.sql + ")";
    bindings.insert(bindings.end(), condition.bindings.begin(), condition.bindings.end());
  }
  if (rowNumbers) names << "\"qd_row\"";
  // Parameters are numbered in the order of the text, and the conditions stand in the select list,
  // ahead of WHERE. With conditions of one and two bindings, the first one of WHERE is number 4.
  bindings.insert(bindings.end(), where.bindings.begin(), where.bindings.end());
  const QString selected = names.join(", ");
  sqlite3_stmt* statement = prepare(
      connection,
      QString("SELECT %1 FROM %2 WHERE %3").arg(selected, tableExpression(entity, selected + where.sql), where.sql),
      error);
  if (!statement) return false;
  bindAll(statement, bindings);
  std::vector<AttributeType> types;
  for (int index : columns) types.push_back(entity.attribute(index).type);
  // One view serves for the whole run: it reads the statement's current row, so what it shows
  // changes with the next step and must not be kept beyond the visit.
  const StoredRowView row(statement, types, conditions.size(), rowNumbers);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) visit(row);
  sqlite3_reset(statement);
  if (rc != SQLITE_DONE) {
    if (error) *error = lastError(connection, "reading " + entity.name() + " failed");
    return false;
  }
  return true;
}

// Nullopt has two meanings: error is filled when the read failed and left untouched when there is
// no such row.
std::optional<StoredRow> SqliteStore::selectRow(Connection& connection, ObjectId id, StoreError* error) {
  const EntityDescription& entity = model_->entity(id.entity);
  sqlite3_stmt* statement = prepare(connection, rowQueries_[entity.index()], error);
  if (!statement) return std::nullopt;
  sqlite3_bind_int64(statement, 1, id.row);
  int rc = sqlite3_step(statement);
  std::optional<StoredRow> row;
  if (rc == SQLITE_ROW) row = readRow(statement, entity, true);
  else if (rc != SQLITE_DONE && error) *error = lastError(connection, "fetch of a " + entity.name() + " failed");
  sqlite3_reset(statement);
  return row;
}

// Returns a vector as long as the attribute list, with only the searchable places filled, so that
// searchEntry can take it like the values of a whole row. Nullopt without an error means that the
// row does not exist.
std::optional<std::vector<Value>> SqliteStore::indexedTexts(ObjectId id, StoreError* error) {
  const EntityDescription& entity = model_->entity(id.entity);
  sqlite3_stmt* statement = prepare(indexedTextQueries_[entity.index()], error);
  if (!statement) return std::nullopt;
  sqlite3_bind_int64(statement, 1, id.row);
  int rc = sqlite3_step(statement);
  std::optional<std::vector<Value>> values;
  if (rc == SQLITE_ROW) {
    values.emplace(entity.attributeCount());
    // The query selects the searchable attributes alone, so result columns are counted separately
    // from attribute indexes.
    int column = 0;
    for (int i = 0; i < entity.attributeCount(); ++i)
      if (entity.attribute(i).searchable) (*values)[i] = valueFromColumn(statement, column++, entity.attribute(i).type);
  } else if (rc != SQLITE_DONE && error) {
    *error = lastError("fetch of a " + entity.name() + " failed");
  }
  sqlite3_reset(statement);
  return values;
}

std::optional<Value> SqliteStore::selectValue(Connection& connection, ObjectId id, int attribute, StoreError* error) {
  const EntityDescription& entity = model_->entity(id.entity);
  const AttributeDescription& description = entity.attribute(attribute);
  sqlite3_stmt* statement = prepare(connection, QString("SELECT %1 FROM %2 WHERE \"qd_row\" = ?")
                                        .arg(quotedIdentifier(description.name), tableExpression(entity, quotedIdentifier(description.name))),
                                    error);
  if (!statement) return std::nullopt;
  sqlite3_bind_int64(statement, 1, id.row);
  int rc = sqlite3_step(statement);
  std::optional<Value> value;
  // An unset value and a row that does not exist both give an empty Value; nullopt is kept for a
  // failed read.
  if (rc == SQLITE_ROW) value = valueFromColumn(statement, 0, description.type);
  else if (rc == SQLITE_DONE) value = Value();
  else if (error) *error = lastError(connection, "fetch of " + description.name + " failed");
  sqlite3_reset(statement);
  return value;
}

// Returns one object per group, with the key attributes by name and the number of rows under
// countName. Without grouping attributes it is a single object with the total.
std::optional<std::vector<Value>> SqliteStore::groupedCounts(Connection& connection, const EntityDescription& entity,
                                                             const SqlFragment& where, const std::vector<int>& groupBy,
                                                             const QString& countName, StoreError* error) {
  QStringList keys;
  for (int index : groupBy) keys << quotedIdentifier(entity.attribute(index).name);
  QString grouping = keys.isEmpty() ? QString() : " GROUP BY " + compileGrouping(groupBy, entity);
  // The count comes after the keys, so its result column is the number of keys.
  keys << "count(*)";
  sqlite3_stmt* statement = prepare(
      connection,
      QString("SELECT %1 FROM %2 WHERE %3%4").arg(keys.join(", "), tableExpression(entity, keys.join(", ") + where.sql), where.sql, grouping),
      error);
  if (!statement) return std::nullopt;
  bindAll(statement, where.bindings);
  std::vector<Value> rows;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    Value row = ValueObject{};
    for (size_t i = 0; i < groupBy.size(); ++i) {
      const AttributeDescription& attribute = entity.attribute(groupBy[i]);
      Value value = valueFromColumn(statement, static_cast<int>(i), attribute.type);
      // A group of unset values is reported too, with the key left out of its object.
      if (!value.isMissing()) row.insert(attribute.name, value);
    }
    row.insert(countName, Value(static_cast<int64_t>(sqlite3_column_int64(statement, static_cast<int>(groupBy.size())))));
    rows.push_back(std::move(row));
  }
  sqlite3_reset(statement);
  if (rc != SQLITE_DONE) {
    if (error) *error = lastError(connection, "grouped count of " + entity.name() + " failed");
    return std::nullopt;
  }
  return rows;
}

// Place p is element p of shortTerms but p + 1 of bindings, whose first element is the row id.
// Setting place 2 in a new entry grows them to 3 and 4 elements. Later calls for the same place
// overwrite both forms together.
void SqliteStore::SearchEntry::setText(size_t place, QByteArray folded) {
  if (shortTerms.size() <= place) {
    shortTerms.resize(place + 1);
    bindings.resize(place + 2);
  }
  // Derived from the folded text before the next statement moves that text away.
  shortTerms[place] = SqlValue::ofText(shortIndexTerms(QString::fromUtf8(folded)));
  bindings[place + 1] = SqlValue::ofText(std::move(folded));
}

// Folds the texts anew from full attribute values. The values must be indexed like the entity's
// attributes; those that are not searchable are passed over.
SqliteStore::SearchEntry SqliteStore::searchEntry(const EntityDescription& entity, int64_t row,
                                                 const std::vector<Value>& values, bool remove) const {
  SearchEntry entry{ObjectId{entity.index(), row}, remove, {SqlValue::ofInteger(row)}, {}};
  for (int i = 0; i < entity.attributeCount(); ++i)
    if (const int place = searchPlaces_[entity.index()][i]; place >= 0)
      entry.setText(size_t(place), searchableText(values[i]).toUtf8());
  return entry;
}

// Reads back the texts that the indexes were given for a row, as a removal entry. False means a
// failed read only; a row without folded texts returns true and leaves the entry empty.
bool SqliteStore::storedSearchEntry(ObjectId id, std::optional<SearchEntry>& entry, StoreError* error) {
  entry.reset();
  const EntityDescription& entity = model_->entity(id.entity);
  sqlite3_stmt* statement = prepare(foldedTextQueries_[entity.index()], error);
  if (!statement) return false;
  sqlite3_bind_int64(statement, 1, id.row);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    entry.emplace(SearchEntry{id, true, {SqlValue::ofInteger(id.row)}, {}});
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
      entry->setText(size_t(i), QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                           sqlite3_column_bytes(statement, i)));
  } else if (rc != SQLITE_DONE && error) {
    *error = lastError("fetch of the folded texts of a " + entity.name() + " failed");
  }
  sqlite3_reset(statement);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Stores `now`'s folded texts in the row, or changes those that differ from `before` in it
// (its stored texts); the statement is the same for every row with the same texts changed.
sqlite3_stmt* SqliteStore::prepareFoldedUpsert(const EntityDescription& entity, const SearchEntry& before,
                                               const SearchEntry& now, StoreError* error) {
  // Lists the searchable attributes whose folded text differs. The column starts at 1 because
  // element 0 of the bindings is the row id.
  std::vector<int> changed;
  int column = 1;
  for (int i = 0; i < entity.attributeCount(); ++i) {
    if (!entity.attribute(i).searchable) continue;
    if (before.bindings[column].bytes != now.bindings[column].bytes) changed.push_back(i);
    ++column;
  }
  // The insert part always lists every folded column, so the bindings are the same for each shape;
  // only the update part depends on what changed.
  return prepareShaped(shapeOf('F', entity.index(), changed), [&] {
    QStringList assignments;
    for (int index : changed) {
      const QString name = quotedIdentifier(foldedColumnName(entity.attribute(index)));
      assignments << name + " = excluded." + name;
    }
    // If no folded text differs, for instance when only the case of a title changed, an existing
    // row is left alone, while an absent one is still inserted whole.
    return foldedEntries_[entity.index()][0] + " ON CONFLICT (\"qd_row\") DO " +
           (assignments.isEmpty() ? QString("NOTHING") : "UPDATE SET " + assignments.join(", "));
  }, error);
}

// Takes over the entries that writeOne gathered and reorders them in place. It must run inside the
// transaction that changes the rows, so that indexes, folded texts and rows go forward or back
// together.
bool SqliteStore::writeSearchEntries(std::vector<SearchEntry>& entries, StoreError* error) {
  // In rising row order, each row's removal before its new entry: a text index writes its
  // pending entries out as a new segment whenever a row comes below the one before, and
  // segments written one row at a time make every later write merge them.
  std::stable_sort(entries.begin(), entries.end(), [](const SearchEntry& a, const SearchEntry& b) {
    // The sort has to be stable: entries of one row compare equal, and the removal was added
    // before the new entry. Swapped, the new texts would go in first and the old ones would be
    // taken out after them.
    return a.id.entity != b.id.entity ? a.id.entity < b.id.entity : a.id.row < b.id.row;
  });
  // The failure's text is made only for a failure.
  auto step = [&](sqlite3_stmt* statement, const char* what, const SearchEntry& entry) {
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    if (!ok && error)
      *error = lastError(QString::fromLatin1(what) + model_->entity(entry.id.entity).name() + " row " +
                         QString::number(entry.id.row));
    sqlite3_reset(statement);
    return ok;
  };
  // Each text index (the trigram one, then the short one) for every entry in turn, then the
  // folded texts: a statement on another table opens a savepoint, at which a text index writes
  // out its pending entries, so written row by row between the others each would make a
  // segment of every row.
  for (const auto& statements : {std::cref(searchEntries_), std::cref(shortEntries_)}) {
    // Told apart by address, since both vectors have the same type. The short index takes the row
    // id and the short terms, the trigram index the bindings as they are.
    const bool shortTerms = &statements.get() == &shortEntries_;
    for (const SearchEntry& entry : entries) {
      const EntityDescription& entity = model_->entity(entry.id.entity);
      sqlite3_stmt* statement = prepare(statements.get()[entity.index()][entry.remove ? 1 : 0], error);
      if (!statement) return false;
      if (shortTerms) {
        bindAll(statement, {entry.bindings.front()});
        // The terms start at parameter 2, after the row id bound just before.
        bindAll(statement, entry.shortTerms, 2);
      } else {
        bindAll(statement, entry.bindings);
      }
      if (!step(statement, shortTerms ? "cannot index the short texts of " : "cannot index ", entry)) return false;
    }
  }
  for (size_t k = 0; k < entries.size(); ++k) {
    const SearchEntry& entry = entries[k];
    const EntityDescription& entity = model_->entity(entry.id.entity);
    // A row's old texts followed by its new ones (an update): only the texts that changed are
    // written, so the start indexes of the others stay as they are.
    if (entry.remove && k + 1 < entries.size() && !entries[k + 1].remove && entries[k + 1].id == entry.id) {
      // Advancing k consumes the replacement along with its removal, so it is not written a second
      // time by the steps below.
      const SearchEntry& replacement = entries[++k];
      sqlite3_stmt* folded = prepareFoldedUpsert(entity, entry, replacement, error);
      if (!folded) return false;
      bindAll(folded, replacement.bindings);
      if (!step(folded, "cannot store the folded texts of ", replacement)) return false;
      continue;
    }
    // The removal needs the row only. New texts replace what the row may hold by a removal and
    // an insertion.
    for (int folding : entry.remove ? std::vector<int>{1} : std::vector<int>{1, 0}) {
      sqlite3_stmt* folded = prepare(foldedEntries_[entity.index()][folding], error);
      if (!folded) return false;
      // Here 1 stands for the deletion, whose one parameter is the row id, and 0 for the
      // insertion, which takes the row id and the folded texts.
      bindAll(folded, folding == 1 ? std::vector<SqlValue>{entry.bindings.front()} : entry.bindings);
      if (!step(folded, "cannot store the folded texts of ", entry)) return false;
    }
  }
  return true;
}

// Applies the batch as a whole or not at all. On success the result maps the row of each insert
// and update to its new version; deleted rows do not appear in it.
std::optional<QHash<int64_t, int64_t>> SqliteStore::write(const WriteBatch& batch, StoreError* error) {
  QHash<int64_t, int64_t> versions;
  // IMMEDIATE takes the write lock at once. The old texts read inside the transaction then cannot
  // be changed by another writer before their removal is written.
  if (!exec("BEGIN IMMEDIATE", error)) return std::nullopt;
  if (!writeOne(batch, versions, error)) {
    // The rollback gets no error to fill, so the caller sees why the write failed.
    exec("ROLLBACK", nullptr);
    return std::nullopt;
  }
  if (!exec("COMMIT", error)) {
    exec("ROLLBACK", nullptr);
    return std::nullopt;
  }
  return versions;
}

// Does the work inside write's transaction and simply returns false on failure, leaving it to
// write to undo what was done. Inserts go first, then updates, then deletes, and the indexes,
// title lists and row counter follow when the rows are done.
bool SqliteStore::writeOne(const WriteBatch& batch, QHash<int64_t, int64_t>& versions, StoreError* error) {
  auto fail = [&](const QString& what) {
    // SQLite's message is taken first, then the description is put ahead of it, so the details
    // read from the record to the cause.
    StoreError detailed = lastError("save failed");
    detailed.details.prepend(what);
    if (error) *error = detailed;
    return false;
  };
  // The text index is written last, all at once (writeSearchEntries), and so are the joined titles.
  std::vector<SearchEntry> searchEntries;
  // Worked out before the batch touches a row and written after the last one.
  const std::optional<std::vector<TitleListChanges>> titleChanges = titleListChanges(batch, error);
  if (!titleChanges) return false;
  // Rows about to change lose their index entries, as the index holds them; the entry is
  // handed to `kept` when asked for.
  auto unindex = [&](ObjectId id, std::optional<SearchEntry>* kept = nullptr) {
    const EntityDescription& entity = model_->entity(id.entity);
    // An entity without searchable attributes has nothing to take out; kept then stays empty, and
    // the update adds no new entry either.
    if (!entity.hasSearchableAttributes()) return true;
    std::optional<SearchEntry> stored;
    if (!storedSearchEntry(id, stored, error)) return false;
    if (!stored) {
      // Without folded texts (a store this code wrote always has them), the row's own texts.
      const std::optional<std::vector<Value>> texts = indexedTexts(id, error);
      if (!texts) return true;  // no such row: its write fails as a conflict
      stored = searchEntry(entity, id.row, *texts, true);
    }
    // The list gets a copy, because the caller may want the same texts to turn into the row's new
    // entry.
    searchEntries.push_back(*stored);
    if (kept) *kept = std::move(stored);
    return true;
  };
  for (const WriteBatch::Insert* insert : inRowOrder(batch.inserts)) {
    const EntityDescription& entity = model_->entity(insert->id.entity);
    for (bool large : {false, true}) {
      if (large && !hasLargeAttributes(entity)) continue;
      // The row id comes first and the attributes of this table follow in model order, matching
      // insertSql. A value whose kind does not suit its column is stored as NULL.
      std::vector<SqlValue> bindings{SqlValue::ofInteger(insert->id.row)};
      for (int i = 0; i < entity.attributeCount(); ++i)
        if (entity.attribute(i).large == large)
          bindings.push_back(toSqlValue(entity.attribute(i).type, insert->values[i]).value_or(SqlValue{}));
      sqlite3_stmt* statement = prepare(insertQueries_[entity.index()][large ? 1 : 0], error);
      if (!statement) return false;
      bindAll(statement, bindings);
      int rc = sqlite3_step(statement);
      sqlite3_reset(statement);
      if (rc != SQLITE_DONE) return fail(QString("cannot insert %1 row %2").arg(entity.name()).arg(insert->id.row));
    }
    if (entity.hasSearchableAttributes()) searchEntries.push_back(searchEntry(entity, insert->id.row, insert->values, false));
    // The version that insertSql writes into a new row.
    versions.insert(insert->id.row, 1);
  }
  for (const WriteBatch::Update* update : inRowOrder(batch.updates)) {
    const EntityDescription& entity = model_->entity(update->id.entity);
    bool touchesSearch = false;
    std::vector<int> columns, largeColumns;
    // The two statements place the row id differently: the side table's insertion begins with it,
    // while the main table's update has it near the end, in WHERE. That is why only one of the
    // lists starts with a value.
    std::vector<SqlValue> bindings, largeBindings{SqlValue::ofInteger(update->id.row)};
    for (const auto& [index, value] : update->changes) {
      const AttributeDescription& attribute = entity.attribute(index);
      (attribute.large ? largeColumns : columns).push_back(index);
      (attribute.large ? largeBindings : bindings).push_back(toSqlValue(attribute.type, value).value_or(SqlValue{}));
      touchesSearch = touchesSearch || attribute.searchable;
    }
    const std::vector<QString>& quoted = quotedColumns_[entity.index()];
    std::optional<SearchEntry> indexed;
    // Must happen before the row is updated, because the fallback in unindex reads the row's own
    // texts, which have to be the old ones.
    if (touchesSearch && !unindex(update->id, &indexed)) return false;
    // Written before the version is checked. If the check below then finds a conflict, write rolls
    // this change back with the rest.
    if (!largeColumns.empty()) {
      // The side row may be missing (a row written before its large value was set).
      sqlite3_stmt* statement = prepareShaped(shapeOf('L', entity.index(), largeColumns), [&] {
        QStringList names, upserts;
        for (int index : largeColumns) {
          names << quoted[index];
          upserts << quoted[index] + " = excluded." + quoted[index];
        }
        return QString("INSERT INTO %1 (\"qd_row\", %2) VALUES (?, %3) ON CONFLICT (\"qd_row\") DO UPDATE SET %4")
            .arg(largeTableName(entity), names.join(", "), QStringList(names.size(), "?").join(", "),
                 upserts.join(", "));
      }, error);
      if (!statement) return false;
      bindAll(statement, largeBindings);
      int rc = sqlite3_step(statement);
      sqlite3_reset(statement);
      if (rc != SQLITE_DONE) return fail(QString("cannot update %1 row %2").arg(entity.name()).arg(update->id.row));
    }
    // These follow the changed values, as the two conditions of WHERE follow the assignments.
    bindings.push_back(SqlValue::ofInteger(update->id.row));
    bindings.push_back(SqlValue::ofInteger(update->expectedVersion));
    // Runs even if only large attributes changed and the list of columns is empty, because the
    // version of a row lives in the main table. With an expected version of 4 the row must still
    // be at 4; it goes to 5, and 5 is what the caller gets back.
    sqlite3_stmt* statement = prepareShaped(shapeOf('U', entity.index(), columns), [&] {
      QStringList assignments;
      for (int index : columns) assignments << quoted[index] + " = ?";
      assignments << "\"qd_version\" = \"qd_version\" + 1";
      return QString("UPDATE %1 SET %2 WHERE \"qd_row\" = ? AND \"qd_version\" = ?")
          .arg(quotedIdentifier(entity.name()), assignments.join(", "));
    }, error);
    if (!statement) return false;
    bindAll(statement, bindings);
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) return fail(QString("cannot update %1 row %2").arg(entity.name()).arg(update->id.row));
    // A statement that matches no row still ends with SQLITE_DONE, so the number of changed rows
    // is what reveals a stale version or a row that is gone.
    if (sqlite3_changes(writer_.db) == 0)
      return fail(QString("conflict: %1 row %2 was changed or deleted by another writer since it was read")
                      .arg(entity.name())
                      .arg(update->id.row));
    if (indexed) {
      // The texts the row now holds, without reading or folding the others again: the changed
      // ones as they come back from their UTF-8 form (non-texts are stored as NULL).
      indexed->remove = false;
      for (const auto& [index, value] : update->changes)
        if (const int place = searchPlaces_[entity.index()][index]; place >= 0)
          indexed->setText(size_t(place),
                           searchableText(value.isString() ? Value(QString::fromUtf8(value.toString().toUtf8()))
                                                           : Value())
                               .toUtf8());
      // Added after the removal that unindex put in the list; writeSearchEntries recognises such a
      // neighbouring pair as an update and writes only the texts that differ.
      searchEntries.push_back(std::move(*indexed));
    }
    versions.insert(update->id.row, update->expectedVersion + 1);
  }
  for (const WriteBatch::Delete* deletion : inRowOrder(batch.deletes)) {
    const EntityDescription& entity = model_->entity(deletion->id.entity);
    // Has to come before the deletion, after which the row's own texts could no longer be read.
    if (!unindex(deletion->id)) return false;
    sqlite3_stmt* statement = prepare(QString("DELETE FROM %1 WHERE \"qd_row\" = ? AND \"qd_version\" = ?")
                                          .arg(quotedIdentifier(entity.name())),
                                      error);
    if (!statement) return false;
    sqlite3_bind_int64(statement, 1, deletion->id.row);
    sqlite3_bind_int64(statement, 2, deletion->expectedVersion);
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) return fail(QString("cannot delete %1 row %2").arg(entity.name()).arg(deletion->id.row));
    // As with an update, no changed row means that the version has moved on, and the whole batch
    // fails instead of deleting someone's newer data.
    if (sqlite3_changes(writer_.db) == 0)
      return fail(QString("conflict: %1 row %2 was changed or deleted by another writer since it was read")
                      .arg(entity.name())
                      .arg(deletion->id.row));
    // The side row goes only after the version check has passed. It carries no version of its own
    // and may not exist, so the number of deleted rows is not looked at.
    if (hasLargeAttributes(entity)) {
      sqlite3_stmt* side =
          prepare(QString("DELETE FROM %1 WHERE \"qd_row\" = ?").arg(largeTableName(entity)), error);
      if (!side) return false;
      sqlite3_bind_int64(side, 1, deletion->id.row);
      rc = sqlite3_step(side);
      sqlite3_reset(side);
      if (rc != SQLITE_DONE) return fail(QString("cannot delete %1 row %2").arg(entity.name()).arg(deletion->id.row));
    }
  }
  // Rows that change an index entry are complete by now, so the text indexes can be written in one
  // sorted run.
  if (!writeSearchEntries(searchEntries, error) || !writeTitleLists(*titleChanges, error)) return false;
  // The recorded counter only goes up: a stored 120 stays when this store has reached 90. The
  // value may be ahead of the batch's own rows, since ids are handed out before their records are
  // saved; the gap is harmless.
  sqlite3_stmt* next = prepare(QString("UPDATE %1 SET value = max(value, ?) WHERE key = 'nextRow'").arg(kMetaTable), error);
  if (!next) return false;
  // Read once at this point; ids handed out later are recorded by a later batch, or found again
  // through highestStoredRow when their rows exist.
  sqlite3_bind_int64(next, 1, nextRow_.load());
  int rc = sqlite3_step(next);
  sqlite3_reset(next);
  return rc == SQLITE_DONE || fail("cannot record the row counter");
}

}  // namespace qd
