/*
 * Flattens the records of a store into a sorted map of keys and texts, and finds where two such
 * maps part. dumpStore walks entities, records and attributes; attributeEntries splits a value or
 * keeps it whole, and dumpText gives it its text. Because the map orders its keys, the order in
 * which records are fetched does not show in the result, and firstDifference can step through two
 * dumps side by side.
 */
#include "store_dump.h"

#include "foundation/json.h"
#include "model/base_schema.h"
#include "platform/store/context_operations.h"
#include "sync/sync_history.h"

#include <QSet>

namespace qd::synctool {
namespace {

// Text that does not parse, or parses to something other than an object, gives nothing;
// attributeEntries then dumps the raw value as one entry.
std::optional<ValueObject> jsonObject(const Value& value) {
  std::optional<Value> parsed;
  if (value.isString()) parsed = parseJSON(value.toString());
  if (value.isBytes()) parsed = parseJSON(value.toBytes());
  if (!parsed || !parsed->isObject()) return std::nullopt;
  return parsed->toObject();
}

}  // namespace

bool isDumpedAttribute(const QString& attribute) {
  static const QSet<QString> left = {QStringLiteral("syncHistory_"), QStringLiteral("syncTime_"),
                                     QStringLiteral("dateUpdated"), QStringLiteral("uid")};
  return !left.contains(attribute);
}

std::optional<QString> dumpText(const Value& value) {
  if (value.isNone()) return std::nullopt;
  // A number without a decimal form falls through to the stable JSON text at the end.
  if (value.isNumber()) {
    // 12.50 and 12.5 are one amount, whichever way it travelled.
    if (const std::optional<Decimal> number = value.asDecimal()) return number->toString();
  }
  // Whole seconds: two dates within the same second count as equal.
  if (value.isDate()) return QString::number(value.toDate().toSecsSinceEpoch());
  return stableJSONString(value);
}

StoreDump attributeEntries(const QString& record, const QString& attribute, const Value& value) {
  StoreDump entries;
  const QString key = record + QLatin1Char(' ') + attribute;
  if (isJsonAttribute(attribute)) {
    if (const std::optional<ValueObject> object = jsonObject(value)) {
      // Null members and an empty object leave no entry: {"a":1,"b":null} in tagsJson gives just
      // "tagsJson.a" with the text 1.
      for (const auto& [member, memberValue] : *object) {
        if (const std::optional<QString> text = dumpText(memberValue))
          entries[key + QLatin1Char('.') + member] = *text;
      }
      return entries;
    }
  }
  if (const std::optional<QString> text = dumpText(value)) entries[key] = *text;
  return entries;
}

QString recordKey(const QString& entityName, const QString& uid) {
  return entityName + QLatin1Char(' ') + uid;
}

StoreDump dumpStore(ObjectContext& moc) {
  StoreDump dump;
  for (const auto& entity : moc.model().entities()) {
    const std::vector<RecordPtr> records =
        qyFetch(moc, entity->name(), std::nullopt).value_or(std::vector<RecordPtr>{});
    for (const RecordPtr& record : records) {
      const QString key = recordKey(entity->name(), record->primitiveValue(QStringLiteral("uid")).toString());
      // This marker keeps a record in the dump even when none of its attributes has a value.
      dump[key] = QStringLiteral("record");
      for (const AttributeDescription& attribute : entity->attributes()) {
        if (!isDumpedAttribute(attribute.name)) continue;
        dump.merge(attributeEntries(key, attribute.name, record->primitiveValue(attribute.name)));
      }
    }
  }
  return dump;
}

QString dumpText(const StoreDump& dump) {
  QString text;
  for (const auto& [key, value] : dump) text += key + QLatin1Char('=') + value + QLatin1Char('\n');
  return text;
}

std::optional<QString> firstDifference(const StoreDump& a, const StoreDump& b) {
  auto left = a.begin();
  auto right = b.begin();
  const QString none = QStringLiteral("(none)");
  // Both sides advance together after an equal pair, so the smaller key is one the other side
  // lacks. With keys A, C in a and A, B, C in b, the second pass compares C with B and reports B
  // as (none) in a.
  while (left != a.end() || right != b.end()) {
    if (right == b.end() || (left != a.end() && left->first < right->first))
      return left->first + QStringLiteral(": ") + left->second + QStringLiteral(" / ") + none;
    if (left == a.end() || right->first < left->first)
      return right->first + QStringLiteral(": ") + none + QStringLiteral(" / ") + right->second;
    if (left->second != right->second)
      return left->first + QStringLiteral(": ") + left->second + QStringLiteral(" / ") + right->second;
    ++left;
    ++right;
  }
  return std::nullopt;
}

}  // namespace qd::synctool
