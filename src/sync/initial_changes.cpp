#include "sync/initial_changes.h"

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/dates.h"
#include "platform/kit/files.h"
#include "sync/info_file.h"
#include "sync/json_fields_p.h"
#include "sync/transaction.h"

namespace qd {

namespace {

void fillIn(Value& record, const QString& key, bool (Value::*hasKind)() const, const Value& fallback) {
  if (!(record[key].*hasKind)()) record.insert(key, fallback);
}

}  // namespace

void transactionWriteInitalChanges(const QUrl& url, const QString& workspaceId, const QString& localClientId,
                                   const ValueArray& changes) {
  ValueArray completed;
  for (const Value& change : changes) {
    if (!change.isObject()) continue;
    Value record = change;
    // Version 0 lies below every version a collected change gets, so any later change of a
    // key, on any machine, wins over its initial value.
    fillIn(record, QStringLiteral("_v"), &Value::isInt, Value(0));
    fillIn(record, QStringLiteral("_id"), &Value::isString, Value(qyUUID()));
    fillIn(record, QStringLiteral("_deleted"), &Value::isBool, Value(false));
    fillIn(record, QStringLiteral("created"), &Value::isInt, Value(static_cast<int64_t>(Clock::now().toSecsSinceEpoch())));
    completed.push_back(std::move(record));
  }

  const QUrl clientFolder =
      appendingPathComponent(appendingPathComponent(url, kTransactionsFolderName), localClientId);
  // Failure ignored here: the write below then fails and is logged.
  makeDirs(clientFolder.toLocalFile());
  const QUrl fileUrl = numberedFolderURL(clientFolder, 0, false, QStringLiteral(".dat"));
  const QByteArray bytes = encodeTransaction(completed, Clock::now().toSecsSinceEpoch());
  QString error;
  if (!writeFileAtomically(fileUrl.toLocalFile(), bytes, &error)) {
    LumoLogger::log().error(QStringLiteral("Error writing changes: %1").arg(error));
  }
}

}  // namespace qd
