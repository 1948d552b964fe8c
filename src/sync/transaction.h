// Transaction files: one entry of a client's append-only change log in a library package.
//
// Byte layout, front to back:
//   1. the header {"c":<checksum>,"s":<body size>,"t":<write time>,"v":1} as compact JSON;
//   2. one line feed;
//   3. the body: each change record as one line of stableJSONString, joined by single line
//      feeds, no line feed after the last record (an empty list gives an empty body).
// Size and checksum cover exactly the body, so a reader on another device can tell a
// complete, intact file from one that a cloud drive delivered in part or damaged.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_SYNC_TRANSACTION_H_
#define QUILLDESK_SYNC_TRANSACTION_H_

#include "foundation/json.h"
#include "platform/kit/value.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace qd {

struct SyncTransactionHeader {
  int64_t v = 1;  // format version; readers accept any
  QString c;      // checksumText of the body
  int64_t t = 0;  // write time, whole seconds since 1970 UTC
  int64_t s = 0;  // body length in bytes

  friend bool operator==(const SyncTransactionHeader&, const SyncTransactionHeader&) = default;
};

// The file's own checks, in the order the reader makes them.
enum class SyncTransactionError { invalidChecksum, invalidHeader, dataCorruption, missingData };

// "invalidChecksum", "invalidHeader", "dataCorruption", "missingData".
QString syncTransactionErrorName(SyncTransactionError error);

struct DecodedTransaction {
  SyncTransactionHeader header;
  ValueArray changes;  // in file order
};

// Why a file did not decode: one of the file's own checks, or else a record line that is no
// JSON object or array (then `json` holds the reader's error, its offset within the line).
struct TransactionDecodeError {
  std::optional<SyncTransactionError> transactionError;
  JSONParseError json;
  int64_t line = 0;  // 1-based body line of a JSON failure, counting blank lines

  QString description() const;
};

// The file bytes of changes written at `time`. Cannot fail.
QByteArray encodeTransaction(const ValueArray& changes, int64_t time);

// The header and records of a file; nothing on failure, and then error (when given) says
// why. A failed file gives no records at all. Checks in this order: empty input
// (missingData); no header line or no line feed after it, leading line feeds skipped
// (invalidHeader); header not an object with string c and integers s, t, v
// (invalidHeader); body length differs from s (dataCorruption); checksum differs from c
// (invalidChecksum); then each non-empty body line must be a JSON object or array.
std::optional<DecodedTransaction> decodeTransaction(const QByteArray& data, TransactionDecodeError* error = nullptr);

}  // namespace qd

#endif  // QUILLDESK_SYNC_TRANSACTION_H_
