/*
 * Turns documents into two kinds of file, a table of quoted fields and a JSON array. For the
 * table, the values of each document are reduced to the chosen columns and pass one by one through
 * a single text conversion, as the header titles do. Both exports build the whole content in
 * memory and then write it in one atomic step.
 */
#include "export/csv_export.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "import/transformers/vx_date_transformers.h"
#include "import/transformers/vx_decimal_transformers.h"
#include "model/record_lookup.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/value_text.h"

#include <QStringDecoder>

namespace qd {

namespace {

QString fieldText(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Date:
      return VXShortDateTransformer().transformedValue(value).toString();
    case Value::Kind::Decimal:
      return VXDecimalTransformer().transformedValue(value).toString();
    case Value::Kind::Bytes: {
      // Stateless makes a sequence cut off at the end count as an error instead of being held back
      // for more input. The text has to be produced before hasError() is asked, since the decoding
      // sets it.
      QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString text = decoder(value.toBytes());
      if (!decoder.hasError()) return text;
      LumoLogger::log().log(QStringLiteral("Not able to convert data to string ex=%1").arg("invalid UTF-8"), 2);
      return QString();
    }
    case Value::Kind::Array:
    case Value::Kind::Object:
      return stableJSONString(value);
    default:
      // Texts, URLs, Bools and the other numbers in their plain form; missing and null empty.
      return toString(value).value_or(QString());
  }
}

// The documents' categories, contacts and tags, fetched once each for the whole export rather
// than once for every document.
std::unique_ptr<RecordLookupMemo> relatedRecordsMemo(const ExportDocuments& documents) {
  // Only the first document's context is used. An empty list or a document without context gives
  // no memo, and the callers run the same loop without it.
  if (documents.empty() || !documents.front()->context()) return nullptr;
  return std::make_unique<RecordLookupMemo>(*documents.front()->context());
}

}  // namespace

// Since each field is quoted, separators and line breaks inside need no check; only inner quotes
// are doubled: 5" pipe becomes "5"" pipe". An empty list gives a bare line end.
QByteArray makeCSVLineOfArray(const ValueArray& values) {
  QString line;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += QLatin1Char(';');
    QString text = fieldText(values[i]);
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    line += QLatin1Char('"') + text + QLatin1Char('"');
  }
  line += QLatin1Char('\n');
  return line.toUtf8();
}

// The header and the rows use the same column list, which keeps titles and cells aligned. Without
// documents the header line is all there is.
QByteArray csvBytes(const ExportDocuments& documents, const TableExport& table) {
  ValueArray header;
  for (const QString& title : localizedHeaders(table.columns)) header.emplace_back(title);
  QByteArray bytes = makeCSVLineOfArray(header);
  const std::unique_ptr<RecordLookupMemo> memo = relatedRecordsMemo(documents);
  for (const auto& document : documents)
    bytes += makeCSVLineOfArray(exportRowCells(valuesForDocumentSchema(*document, table.library, table.sign), table.columns));
  return bytes;
}

std::optional<QString> exportCSVForPositions(const ExportDocuments& documents, const QString& path, const TableExport& table) {
  QString error;
  if (!writeFileAtomically(path, csvBytes(documents, table), &error)) return error;
  return std::nullopt;
}

std::optional<QString> exportJSONForPositions(const ExportDocuments& documents, const QString& path) {
  ValueArray objects;
  objects.reserve(documents.size());
  // Not used by name below; it only has to stay alive until the loop has ended.
  const std::unique_ptr<RecordLookupMemo> memo = relatedRecordsMemo(documents);
  for (const auto& document : documents) objects.push_back(document->toJSONObject());
  QString error;
  if (!writeFileAtomically(path, stableJSONBytes(Value(std::move(objects))), &error)) return error;
  return std::nullopt;
}

}  // namespace qd
