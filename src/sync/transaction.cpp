/*
 * Builds and checks the bytes of one transaction file. Encoding completes the body first, since
 * the header in front of it carries the body's size and checksum. Decoding finds the header line,
 * compares size and checksum with everything behind it, and only then parses the records, so a
 * partly delivered file is turned away before a record is read.
 */
#include "sync/transaction.h"

#include "sync/checksum.h"
#include "sync/json_fields_p.h"

namespace qd {

namespace {

constexpr char kLineFeed = '\n';

std::nullopt_t failWith(TransactionDecodeError* error, SyncTransactionError kind) {
  // Replaces the whole error, so a reused one keeps no JSON message or line number from an earlier
  // decode.
  if (error) *error = TransactionDecodeError{kind, {}, 0};
  return std::nullopt;
}


std::optional<SyncTransactionHeader> parseHeader(const QByteArray& line) {
  const std::optional<Value> json = parseJSON(line);
  if (!json) return std::nullopt;
  JsonFieldReader fields(*json);
  SyncTransactionHeader header;
  header.c = fields.requiredString(QStringLiteral("c"));
  header.s = fields.requiredInteger(QStringLiteral("s"));
  header.t = fields.requiredInteger(QStringLiteral("t"));
  header.v = fields.requiredInteger(QStringLiteral("v"));
  if (!fields.ok()) return std::nullopt;
  return header;
}

}  // namespace

QString syncTransactionErrorName(SyncTransactionError error) {
  switch (error) {
    case SyncTransactionError::invalidChecksum: return QStringLiteral("invalidChecksum");
    case SyncTransactionError::invalidHeader: return QStringLiteral("invalidHeader");
    case SyncTransactionError::dataCorruption: return QStringLiteral("dataCorruption");
    case SyncTransactionError::missingData: return QStringLiteral("missingData");
  }
  return {};
}

QString TransactionDecodeError::description() const {
  if (transactionError) return syncTransactionErrorName(*transactionError);
  return QStringLiteral("JSON error in record line %1 at offset %2: %3").arg(line).arg(json.offset).arg(json.message);
}

QByteArray encodeTransaction(const ValueArray& changes, int64_t time) {
  QByteArray body;
  for (size_t i = 0; i < changes.size(); ++i) {
    if (i > 0) body += kLineFeed;
    // JSON escapes line feeds inside strings, so a compact record stays on one line and the reader
    // can split the body at line feeds.
    body += stableJSONBytes(changes[i]);
  }
  // The values follow the member order v, c, t, s of the struct, not that of the JSON keys;
  // swapping time and size would still compile. Records of 10 and 12 bytes give s = 23, counting
  // the line feed between them but not the one after the header.
  const SyncTransactionHeader header{1, checksumText(body), time, body.size()};
  QByteArray file = stableJSONBytes(Value{{"c", header.c}, {"s", header.s}, {"t", header.t}, {"v", header.v}});
  file += kLineFeed;
  file += body;
  return file;
}

std::optional<DecodedTransaction> decodeTransaction(const QByteArray& data, TransactionDecodeError* error) {
  if (data.isEmpty()) return failWith(error, SyncTransactionError::missingData);

  // Leading line feeds are tolerated: some writers start files with one.
  qsizetype headerStart = 0;
  while (headerStart < data.size() && data[headerStart] == kLineFeed) ++headerStart;
  const qsizetype headerEnd = data.indexOf(kLineFeed, headerStart);
  // Covers input of line feeds alone as well as a file cut off within its header line.
  if (headerStart == data.size() || headerEnd < 0) return failWith(error, SyncTransactionError::invalidHeader);

  const std::optional<SyncTransactionHeader> header = parseHeader(data.sliced(headerStart, headerEnd - headerStart));
  if (!header) return failWith(error, SyncTransactionError::invalidHeader);

  // The body is viewed in place, and its record lines are read where they stand.
  const QByteArrayView body = QByteArrayView(data).sliced(headerEnd + 1);
  // With s = 23, a body of 15 bytes fails here, while 23 bytes with one altered pass on to the
  // checksum.
  if (body.size() != header->s) return failWith(error, SyncTransactionError::dataCorruption);
  if (checksumText(body) != header->c) return failWith(error, SyncTransactionError::invalidChecksum);

  DecodedTransaction result{*header, {}};
  JSONDocumentReader reader;
  int64_t lineNumber = 0;
  qsizetype lineStart = 0;
  // For a body of 23 bytes with a line feed at 10, the lines start at 0 and 11; the second finds
  // no further line feed, ends at 23 and sets lineStart to 24, which ends the loop. An empty body
  // takes one pass and adds nothing.
  while (lineStart <= body.size()) {
    qsizetype lineEnd = body.indexOf(kLineFeed, lineStart);
    if (lineEnd < 0) lineEnd = body.size();
    ++lineNumber;
    if (lineEnd > lineStart) {
      JSONParseError jsonError;
      std::optional<Value> record = reader.parse(body.sliced(lineStart, lineEnd - lineStart), &jsonError);
      if (record && !record->isObject() && !record->isArray()) {
        // The platform reader's default mode takes only containers at the top level.
        record.reset();
        jsonError = {QStringLiteral("JSON text did not start with array or object"), 0};
      }
      if (!record) {
        // The empty transactionError makes description report the JSON error instead. Records
        // decoded before this line are dropped with result.
        if (error) *error = TransactionDecodeError{std::nullopt, jsonError, lineNumber};
        return std::nullopt;
      }
      result.changes.push_back(std::move(*record));
    }
    lineStart = lineEnd + 1;
  }
  return result;
}

}  // namespace qd
