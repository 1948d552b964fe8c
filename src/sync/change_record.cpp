/*
 * Builds the JSON objects that carry record changes between devices and supplies the name tables
 * and bounds used around them. For an edit, changeRecordHeader starts the object and
 * addChangedAttribute is then called per attribute: it maps the name, drops keys that never
 * travel, lets wireValue choose the wire form and notes the result in the sync history. A deletion
 * needs nothing beyond deletionChangeRecord. The tables are function-local statics, built on first
 * use and not changed afterwards.
 */
#include "sync/change_record.h"

#include "foundation/logger.h"
#include "platform/kit/dates.h"
#include "sync/json_diff.h"

#include <QSet>

#include <cmath>

namespace qd {

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Each pair is attribute first, external key second. Both field mappers are built from this list,
// so a new entry takes effect for writing and reading alike.
const Pairs& fieldPairs() {
  static const Pairs pairs = {
      {QStringLiteral("archived"), QStringLiteral("hide")},
      {QStringLiteral("urlString"), QStringLiteral("url")},
      {QStringLiteral("currencyCode"), QStringLiteral("currency")},
      {QStringLiteral("dateCreated"), QStringLiteral("created")},
      {QStringLiteral("dateUpdated"), QStringLiteral("updated")},
      {QStringLiteral("deleted_"), QStringLiteral("_deleted")},
      {QStringLiteral("tagsJson"), QStringLiteral("tags")},
      {QStringLiteral("taxDetailsJson"), QStringLiteral("taxDetails")},
      {QStringLiteral("sTaxRatesJson"), QStringLiteral("sTaxRates")},
  };
  return pairs;
}

bool contains(const QSet<QString>& set, const QString& key) { return set.contains(key); }

// The value of the attribute in the record, or nothing when the key is left out.
std::optional<Value> wireValue(const QString& attribute, const QString& key, const Value& current,
                               const Value& previous) {
  static const QSet<QString> jsonOnlyKeys = {QStringLiteral("tags"), QStringLiteral("taxDetails"),
                                             QStringLiteral("taxValues"), QStringLiteral("banks")};
  // A cleared attribute travels as an explicit null; leaving the key out would not tell the reader
  // that the value is gone.
  if (current.isNone()) return Value::null();
  if (isJsonAttribute(attribute)) {
    // The record gets the difference from the previous value rather than the whole object; no
    // difference leaves the key out.
    const std::optional<ValueObject> diff = jsonDiff(jsonBytes(previous), jsonBytes(current));
    if (!diff) return std::nullopt;
    return Value(*diff);
  }
  // JSON attributes have returned above, so tagsJson still writes "tags"; this stops other
  // attributes that map to such a key.
  if (jsonOnlyKeys.contains(key)) return std::nullopt;
  // Must come before the general date branch, which would reduce the moment to a day number.
  // 2024-01-05 10:15:00 UTC is written as 1704449700.
  if (key == QLatin1String("created") || key == QLatin1String("updated")) {
    if (!current.isDate()) return std::nullopt;
    return Value(static_cast<int64_t>(current.toDate().toSecsSinceEpoch()));
  }
  if (current.isDate()) return Value(days(current.toDate()));
  // JSON has no form for them: a bare NaN would make the whole file unreadable everywhere.
  if ((current.isDouble() && !std::isfinite(current.toDouble())) ||
      (current.isDecimal() && current.asDecimal() && current.asDecimal()->isNaN()))
    return Value::null();
  if (current.isBytes()) {
    // This reports the bytes but does not hold them back: the value is still returned below.
    LumoLogger::log().error(
        QStringLiteral("🕵🏻‍♂️ Data should not be stored in sync: %1").arg(key));
  }
  return current;
}

}  // namespace

const QYStringMapper& changeKindMapper() {
  static const QYStringMapper mapper({
      {QStringLiteral("CategorySchema"), QStringLiteral("category")},
      {QStringLiteral("DocumentSchema"), QStringLiteral("doc")},
      {QStringLiteral("DocumentTypeSchema"), QStringLiteral("doctype")},
      {QStringLiteral("ContactSchema"), QStringLiteral("contact")},
      {QStringLiteral("SourceSchema"), QStringLiteral("source")},
      {QStringLiteral("LocalSchema"), QStringLiteral("local")},
      {QStringLiteral("TagSchema"), QStringLiteral("tag")},
      {QStringLiteral("SettingsSchema"), QStringLiteral("settings")},
  });
  return mapper;
}

const QYStringMapper& fieldWriteMapper() {
  static const QYStringMapper mapper(fieldPairs());
  return mapper;
}

const QYStringMapper& fieldReadMapper() {
  static const QYStringMapper mapper = [] {
    Pairs pairs = fieldPairs();
    // Added to a copy for reading only. The write mapper has no such pair, so "ibanString" is
    // understood but not produced from iban.
    pairs.insert(pairs.begin() + 1, {QStringLiteral("iban"), QStringLiteral("ibanString")});
    return QYStringMapper(pairs);
  }();
  return mapper;
}

// Expects the key after mapping: dateUpdated is caught because fieldWriteMapper turns it into
// "updated".
bool isNeverWrittenKey(const QString& externalKey) {
  static const QSet<QString> keys = {
      QStringLiteral("syncHistory_"), QStringLiteral("syncTime_"), QStringLiteral("uid"),
      QStringLiteral("statusCode"),   QStringLiteral("documents"), QStringLiteral("document"),
      QStringLiteral("updated"),      QStringLiteral("source"),
  };
  return contains(keys, externalKey);
}

// Expects the attribute name, not the external key: "dateCreated" matches, "created" does not, so
// keys from a record go through fieldReadMapper first.
bool isDateKey(const QString& attribute) {
  static const QSet<QString> keys = {
      QStringLiteral("date"),
      QStringLiteral("paymentDate"),
      QStringLiteral("exchangeRateDate"),
      QStringLiteral("importGroupDate"),
      QStringLiteral("dueDate"),
      QStringLiteral("endDate"),
      QStringLiteral("startDate"),
      QStringLiteral("syncDate"),
      QStringLiteral("dateUpdated"),
      QStringLiteral("dateCreated"),
  };
  return contains(keys, attribute);
}

bool isAmountKey(const QString& attribute) {
  static const QSet<QString> keys = {
      QStringLiteral("gross"),      QStringLiteral("amount"),       QStringLiteral("tax"),
      QStringLiteral("net"),        QStringLiteral("price"),        QStringLiteral("total"),
      QStringLiteral("discount"),   QStringLiteral("taxAmount"),    QStringLiteral("percent"),
      QStringLiteral("taxPercent"), QStringLiteral("exchangeRate"),
  };
  return contains(keys, attribute);
}

int64_t changeVersion(const ValueObject& change) {
  const auto found = change.find(QStringLiteral("_v"));
  if (found == change.end() || !found->second.isNumber()) return 0;
  // A result of 0 can therefore mean a missing, unusable or real zero version.
  return found->second.asInt().value_or(0);
}

// Both ends are included: 0 and 1099511627776 pass, -1 and 1099511627777 do not.
bool isVersionInBounds(int64_t version) { return version >= 0 && version <= kMaxChangeVersion; }

ValueObject changeRecordHeader(const QString& entityName, const QString& uid, int64_t version) {
  return {
      {QStringLiteral("_id"), uid.isEmpty() ? Value::null() : Value(uid)},
      {QStringLiteral("_type"), Value(changeKindMapper().toExternal(entityName))},
      {QStringLiteral("_v"), Value(version)},
  };
}

ValueObject deletionChangeRecord(const QString& entityName, const QString& uid, int64_t version) {
  ValueObject record = changeRecordHeader(entityName, uid, version);
  // The same key that the attribute deleted_ maps to in fieldPairs.
  record[QStringLiteral("_deleted")] = Value(true);
  return record;
}

void addChangedAttribute(ValueObject& change, SyncHistory& history, const QString& attribute,
                         const Value& current, const Value& previous, int64_t version,
                         const QString& writer) {
  const QString key = fieldWriteMapper().toExternal(attribute);
  // Returns before the history is touched, so a key that never travels leaves no entry there
  // either.
  if (isNeverWrittenKey(key)) return;
  const std::optional<Value> written = wireValue(attribute, key, current, previous);
  // The record is keyed by the external name, the history by the attribute: a change of archived
  // sets "hide" here and is noted as "archived".
  if (written) change[key] = *written;
  // Runs even when nothing was written. The empty Value then marks a left-out key, as distinct
  // from the null that wireValue returns for a cleared attribute.
  noteWrittenAttribute(history, attribute, written.value_or(Value()), version, writer);
}

}  // namespace qd
