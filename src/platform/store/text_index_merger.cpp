#include "platform/store/text_index_merger.h"

#include "platform/store/sql_predicate.h"

#include <sqlite3.h>

namespace qd {
namespace {

// How long a step waits for another process's write before it is given up.
constexpr int kBusyMilliseconds = 2000;

// The index's command: "INSERT INTO index(index, rank) VALUES (command, value)".
QByteArray commandSql(const QString& index, const char* command, int value) {
  const QString table = quotedIdentifier(index);
  return QString("INSERT INTO %1 (%1, rank) VALUES ('%2', %3)").arg(table, command).arg(value).toUtf8();
}

}  // namespace

TextIndexMerger::TextIndexMerger(QString path, QStringList indexes, WriteGate& gate)
    : indexes_(std::move(indexes)),
      gate_(gate),
      worker_(
          std::move(path),
          [this](sqlite3* db) {
            sqlite3_busy_timeout(db, kBusyMilliseconds);
            mergeRound(db);
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
          },
          // Without a connection of its own nothing is merged: an index then merges inside the
          // commit that gives one of its levels SQLite's crisis count of segments.
          nullptr) {}

bool TextIndexMerger::disableAutomerge(sqlite3* db, const QStringList& indexes) {
  for (const QString& index : indexes) {
    // The setting is kept in the index's configuration table, which holds no row for it
    // while it has its default.
    const QByteArray read =
        QString("SELECT v FROM %1 WHERE k = 'automerge'").arg(quotedIdentifier(index + "_config")).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, read.constData(), -1, &statement, nullptr) != SQLITE_OK) return false;
    const bool off = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 0;
    sqlite3_finalize(statement);
    if (!off && sqlite3_exec(db, commandSql(index, "automerge", 0).constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      return false;
  }
  return true;
}

void TextIndexMerger::mergeRound(sqlite3* db) {
  while (!worker_.stopping() && mergeStep(db)) {
  }
}

bool TextIndexMerger::mergeStep(sqlite3* db) {
  if (gate_.waiting > 0) return false;
  std::lock_guard turn(gate_.mutex);
  bool merged = false;
  for (const QString& index : indexes_) {
    // A merge of a positive number of pages works only where a level holds enough segments or
    // a merge is under way; it changes rows of the index's tables exactly when it did work.
    const int before = sqlite3_total_changes(db);
    if (sqlite3_exec(db, commandSql(index, "merge", kPagesPerStep).constData(), nullptr, nullptr, nullptr) !=
        SQLITE_OK)
      continue;  // busy for long (another process): the next request tries again
    merged = merged || sqlite3_total_changes(db) - before >= 2;
  }
  return merged;
}

}  // namespace qd
