/*
 * Carries each key of an incoming change from its wire name to a write on the record.
 * applyRemoteKey maps the name, filters it and picks one of two paths: JSON fields are split into
 * members by applyJsonMembers and written by applyMembers, while plain attributes are checked
 * against the schema, converted by convertedValue and written by setRemoteValue. Both paths ask
 * changeNewerAsHistory first, and a yes has already updated the history, so it must be asked once
 * per value and only when the value is about to be used. The RemoteChange passed along holds the
 * shared state: record, history and affected keys.
 */
#include "sync/remote_keys.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "foundation/tax_rate.h"
#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/schema_keys.h"
#include "model/settings_schema.h"
#include "platform/kit/dates.h"
#include "sync/change_record.h"

#include <QTimeZone>

#include <cmath>
#include <limits>
#include <source_location>

namespace qd {

namespace {

const QString kTags = QStringLiteral("tagsJson");
const QString kTaxDetails = QStringLiteral("taxDetailsJson");
const QString kLegacyTaxes = QStringLiteral("taxes");
const QString kLegacyTaxValues = QStringLiteral("taxValues");
const QString kTaxRates = QStringLiteral("sTaxRatesJson");

// The default argument is evaluated where the function is called, so the log names the caller's
// line. logDecision passes its own loc on for the same reason.
void logRead(int level, const QString& message, std::source_location loc = std::source_location::current()) {
  LumoLogger::log().log(message, level, loc);
}

// Per-key decisions are logged only outside a fresh build, where they would be one line
// per key of the whole change log.
void logDecision(const RemoteChange& change, int level, const QString& message,
                 std::source_location loc = std::source_location::current()) {
  if (!change.freshBuild) logRead(level, message, loc);
}

// Keeps a long or multi-line value to one log line: the first that is not blank, untrimmed. A
// missing value reads "nil", and a text of blank lines gives an empty string.
QString firstLineOf(const Value& value) {
  if (value.isMissing()) return QStringLiteral("nil");
  const QString text = value.isString() ? value.toString() : stableJSONString(value);
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (!line.trimmed().isEmpty()) return line;
  }
  return QString();
}

bool isJsonValuedField(const QString& attribute) {
  return attribute == kTags || attribute == kTaxDetails || attribute == kLegacyTaxes ||
         attribute == kLegacyTaxValues || attribute == kTaxRates;
}

// Tested on the mapped attribute name, whereas isNeverWrittenWireKey tests the name as it stands
// in the file; applyRemoteKey needs both.
bool isSkippedAttribute(const QString& attribute) {
  return attribute.startsWith(QLatin1Char('_')) || attribute == QLatin1String("source") ||
         attribute == QLatin1String("assetExtraction") || attribute == QLatin1String("banks");
}

// What our writer never writes is no change: the uid would rename the row, the bookkeeping
// would pin its version or history. "updated" alone is read, as older writers wrote it.
bool isNeverWrittenWireKey(const QString& wireKey) {
  return wireKey != QLatin1String("updated") && isNeverWrittenKey(wireKey);
}

// The two empty results differ: nothing means the value is unusable and the field keeps what it
// has, while an empty Value, returned for NaN, clears the field.
std::optional<Value> amountValue(const Value& value) {
  std::optional<Decimal> amount;
  if (value.isBool()) {
    amount = Decimal(value.toBool() ? 1 : 0);  // earlier versions wrote 1 and 0 as Booleans
  } else if (value.isNumber()) {
    amount = value.asDecimal();
  } else if (value.isString()) {
    amount = Decimal::parse(value.toString());
  }
  if (!amount) {
    logRead(kLogWarning, QStringLiteral("Invalid amount: %1").arg(stableJSONString(value)));
    return std::nullopt;
  }
  return amount->isNaN() ? Value() : Value(*amount);
}

// Accepts a whole number in whichever numeric form it arrives: 3 and 3.0 both give 3, while 3.5,
// infinity or a text gives nothing rather than a rounded number.
std::optional<int64_t> exactInteger(const Value& value) {
  if (value.isInt()) return value.toInt();
  if (value.isDecimal() && value.asDecimal() && value.asDecimal()->isInteger()) {
    return value.asDecimal()->toInt64();
  }
  if (value.isDouble() && std::isfinite(value.toDouble()) &&
      std::trunc(value.toDouble()) == value.toDouble()) {
    return value.asInt();
  }
  return std::nullopt;
}

std::optional<Value> dayValue(const Value& value) {
  const std::optional<int64_t> day = exactInteger(value);
  if (!day) {
    logRead(kLogWarning, QStringLiteral("Invalid date: %1").arg(stableJSONString(value)));
    return std::nullopt;
  }
  // The range is checked before the cast to int, which would otherwise turn a large number into
  // some unrelated day. A day of -1 therefore clears the date, while 12.5 has already been refused
  // above and leaves it alone.
  if (*day < 0 || *day > std::numeric_limits<int>::max()) return Value();
  const QDateTime date = dateFromDays(static_cast<int>(*day));
  return date.isValid() ? Value(date) : Value();  // a number that names no day clears the date
}

std::optional<Value> secondsValue(const Value& value) {
  const std::optional<double> seconds = value.isNumber() ? value.asDouble() : std::nullopt;
  if (!seconds || !std::isfinite(*seconds)) return std::nullopt;
  // Rounds to the nearest millisecond, so fractions of a second survive: 1700000000.25 becomes
  // 1700000000250 ms, in UTC.
  return Value(QDateTime::fromMSecsSinceEpoch(std::llround(*seconds * 1000), QTimeZone::utc()));
}

// The value to set for an ordinary key; nothing when there is nothing to set.
std::optional<Value> convertedValue(const QString& wireKey, const QString& attribute, const Value& value) {
  // Null is handled before the typed conversions, so that it clears an amount or a date instead of
  // being logged there as invalid.
  if (value.isNull()) return Value();
  if (wireKey == QLatin1String("created") || wireKey == QLatin1String("updated")) return secondsValue(value);
  if (isAmountKey(attribute)) return amountValue(value);
  if (isDateKey(attribute)) return dayValue(value);
  return value;
}

// A value that is not a number gives no amount, the same argument that an inactive legacy tax line
// passes on.
std::optional<Decimal> numberAmount(const Value& value) {
  return value.isNumber() ? value.asDecimal() : std::nullopt;
}

void applyTaxLine(DocumentSchema& document, const QString& rateKey, const Value& value) {
  const std::optional<Decimal> rate = Decimal::fromString(rateKey);
  if (!rate) {
    logRead(kLogWarning, QStringLiteral("Invalid tax rate: %1").arg(rateKey));
    return;
  }
  qySetTaxDetailWithPercent(document, rate->toDouble(), numberAmount(value));
}

// Reads the whole rate map, changes one entry and writes the map back. An object with a numeric
// "rate" sets an entry under the key made from that rate; any other value, null included, removes
// the entry under the member's own key.
void applyTaxRate(SettingsSchema& settings, const QString& rateKey, const Value& value) {
  TaxRateMap rates = settings.qyTaxRates();
  const Value& rate = value[QStringLiteral("rate")];
  if (value.isObject() && rate.isNumber()) {
    const double percent = rate.asDouble().value_or(0);
    rates[taxRateKey(percent)] = TaxRate{percent};
  } else {
    rates.erase(rateKey);
  }
  settings.setQyTaxRates(rates);
}

void applyMembers(RemoteChange& change, const QString& attribute, const ValueObject& winners) {
  if (attribute == kTaxRates) {
    auto* settings = dynamic_cast<SettingsSchema*>(&change.record);
    if (!settings) return;
    for (const auto& [key, value] : winners) applyTaxRate(*settings, key, value);
    return;
  }
  auto* document = dynamic_cast<DocumentSchema*>(&change.record);
  if (!document) return;
  for (const auto& [key, value] : winners) {
    if (attribute == kTags) {
      // Converted old libraries mark their tags with the number 1, which the old platform
      // read as true; every other writer uses the Boolean.
      qySetTag(*document, key, (value.isBool() && value.toBool()) || (value.isInt() && value.toInt() == 1));
    } else if (attribute == kLegacyTaxValues) {
      // A legacy member names a tax-value record by id, so percent and amount come from that table
      // and the value only says whether the line is active. An id that is not in the table is
      // passed over.
      if (!change.legacyTaxValues) continue;
      const auto found = change.legacyTaxValues->find(key);
      if (found == change.legacyTaxValues->end()) continue;
      const TaxDetail& line = found->second;
      const bool active = value.isBool() && value.toBool();
      qySetTaxDetailWithPercent(*document, line.percent(),
                                active ? std::optional<Decimal>(line.amount()) : std::nullopt);
    } else {
      applyTaxLine(*document, key, value);
    }
  }
}

// With the history at version 5 for tagsJson.t1 and 9 for tagsJson.t2, a change of version 7
// holding both sets only t1. Members absent from the change stay untouched, and a value that is
// not an object, null included, changes nothing.
void applyJsonMembers(RemoteChange& change, const QString& attribute, const Value& value) {
  if (!value.isObject()) return;
  ValueObject winners;
  for (const auto& [key, member] : value.toObject()) {
    if (changeNewerAsHistory(change, memberHistoryKey(attribute, key), member)) winners[key] = member;
  }
  applyMembers(change, attribute, winners);
}

bool isAttributeOf(const QString& entityName, const QString& attribute) {
  const auto found = schemaKeysByEntityName().constFind(entityName);
  return found != schemaKeysByEntityName().constEnd() && found->contains(attribute);
}

std::optional<QString> textOf(const Value& value) {
  return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Sets an attribute the history has just given to the remote value (none clears it), and keeps
// the duplicate cache in step with asset and deletion changes.
void setRemoteValue(RemoteChange& change, const Value& value, const QString& attribute) {
  BaseSchema& record = change.record;
  // The cache is updated before the record is set, because record.text must still return the old
  // asset URL here.
  if (change.duplicateCache) {
    if (attribute == QLatin1String("asset") || attribute == QLatin1String("assetOriginal")) {
      change.duplicateCache->update(textOf(value), record.text(attribute), record.objectId());
    } else if (attribute == QLatin1String("deleted_") && dynamic_cast<DocumentSchema*>(&record)) {
      const bool deleted = value.isBool() && value.toBool();
      // A deleted document gives up both of its asset keys; a value that undoes the deletion
      // points them at this record again.
      const std::optional<ObjectId> target = deleted ? std::nullopt : std::optional(record.objectId());
      change.duplicateCache->set(record.text(QStringLiteral("asset")), target);
      change.duplicateCache->set(record.text(QStringLiteral("assetOriginal")), target);
    }
  }
  if (change.freshBuild) {
    record.setSilentPrimitiveValue(attribute, value);
  } else {
    record.setKVOPrimitiveValue(attribute, value);
  }
}

}  // namespace

void applyRemoteKeys(RemoteChange& change, const ValueObject& keys) {
  for (const auto& [key, value] : keys) applyRemoteKey(change, key, value);
}

void applyRemoteKey(RemoteChange& change, const QString& wireKey, const Value& value) {
  const QYStringMapper& fieldRead = change.fieldRead ? *change.fieldRead : fieldReadMapper();
  const QString attribute = fieldRead.toInternal(wireKey);
  if (isSkippedAttribute(attribute) || isNeverWrittenWireKey(wireKey)) return;
  if (isJsonValuedField(attribute)) {
    applyJsonMembers(change, attribute, value);
    return;
  }
  // Dropped before the schema check, so that it passes without the invalid-key warning.
  if (wireKey == QLatin1String("bank")) return;
  if (!isAttributeOf(change.entityName, attribute)) {
    logRead(kLogWarning,
            QStringLiteral("#sync #read 💥 invalid key %1 for %2").arg(attribute, change.entityName));
    return;
  }
  // Comes after the filters, so a skipped or unknown key leaves no entry in the history.
  if (!changeNewerAsHistory(change, attribute, value)) return;
  const std::optional<Value> converted = convertedValue(wireKey, attribute, value);
  if (converted) setRemoteValue(change, *converted, attribute);
}

KeyDecision decideKey(const std::optional<HistoryEntry>& local, const HistoryEntry& remote,
                      const QString& localClientId) {
  if (!local || local->version < remote.version) return KeyDecision::RemoteNewer;
  if (local->version > remote.version) return KeyDecision::LocalNewer;
  const QString localWriter = local->writer.isEmpty() ? localClientId : local->writer;
  const QString remoteWriter = remote.writer.isEmpty() ? localClientId : remote.writer;
  // Example: versions are equal and the writers are "a" and "b". A device holding a's value keeps
  // it, and one holding b's value takes a's, so both end with a's. Equal writers count as a remote
  // win, so reading the same change again sets the same value again, and of two wire keys in one
  // change that map to one attribute the later stays.
  return localWriter < remoteWriter ? KeyDecision::LocalWinsTie : KeyDecision::RemoteWinsTie;
}

bool changeNewerAsHistory(RemoteChange& change, const QString& historyKey, const Value& value) {
  const QString name = change.entityName + QLatin1Char('.') + historyKey;
  const KeyDecision decision =
      decideKey(change.history.entry(historyKey), HistoryEntry{change.version, change.clientId},
                change.localClientId);
  // A losing value returns before the history is touched, so the entry keeps the version and
  // writer of the value the record holds.
  if (decision == KeyDecision::LocalNewer) {
    logDecision(change, kLogDebug, QStringLiteral("#sync #read ✅ Local value is newer for %1").arg(name));
    return false;
  }
  if (decision != KeyDecision::RemoteNewer) {
    logDecision(change, kLogWarning,
                QStringLiteral("#sync #read 💥 Conflict detected for %1=%2 for #%3 at time %4")
                    .arg(name, firstLineOf(value), change.id, QString::number(change.version)));
    if (decision == KeyDecision::LocalWinsTie) {
      logDecision(change, kLogDebug, QStringLiteral("#sync #read ✅ Local value wins for %1").arg(name));
      return false;
    }
    logDecision(change, kLogDebug, QStringLiteral("#sync #read ✅ Remote value wins for %1").arg(name));
  }
  // Joined rather than formatted: the line of every key a run applies.
  logDecision(change, kLogDebug, QStringLiteral("#sync #read ✅ Remote value is used for ") + name);
  // From here on the key counts as written at this version, even if the caller's conversion then
  // finds nothing to set.
  change.history.set(historyKey, change.version, change.clientId);
  change.affectedKeys.insert(historyKey);
  return true;
}

}  // namespace qd
