/*
 * Stores a device's column lists as JSON text and offers them as properties beside the typed
 * accessors. Property reads and writes go through the same getters and setters, which meet in
 * columns and setColumns. The singleton lookup finds or makes the record these values live in.
 */
#include "model/local_schema.h"

#include "foundation/json.h"
#include "model/record_lookup.h"
#include "platform/store/context_operations.h"
#include "foundation/device_id.h"

namespace qd {
namespace {

using Getter = std::optional<Value> (LocalSchema::*)() const;
using Setter = void (LocalSchema::*)(const std::optional<Value>&);

// Translates between the two notions of "unset": a missing optional reads as a none Value, and
// writing a none Value clears the attribute. The casts require that the table is used with
// LocalSchema records only.
Property columnsProperty(const char* name, const char* attribute, Getter getter, Setter setter) {
  return {QString::fromLatin1(name),
          [getter](const Record& r) { return (static_cast<const LocalSchema&>(r).*getter)().value_or(Value()); },
          [setter](Record& r, const Value& v) {
            (static_cast<LocalSchema&>(r).*setter)(v.isNone() ? std::nullopt : std::optional<Value>(v));
            return true;
          },
          {QString::fromLatin1(attribute)}};
}

}  // namespace

const PropertyTable& LocalSchema::properties() {
  static const PropertyTable table = [] {
    PropertyTable t(&BaseSchema::properties());
    t.add(columnsProperty("qyExportColumns", "lExportColumns", &LocalSchema::qyExportColumns,
                          &LocalSchema::setQyExportColumns));
    t.add(columnsProperty("qyReportColumns", "lReportColumns", &LocalSchema::qyReportColumns,
                          &LocalSchema::setQyReportColumns));
    return t;
  }();
  return table;
}

std::shared_ptr<LocalSchema> LocalSchema::qySingletonWithMoc(ObjectContext& moc) {
  const QString deviceId = currentDeviceId();
  // Returning early spares the save when the record already exists.
  if (auto existing = fetchRecord<LocalSchema>(deviceId, &moc)) return existing;
  auto local = fetchReviveOrInsertRecord<LocalSchema>(deviceId, kTitlePrefix + deviceId, moc);
  qySaveAndHandleError(moc);
  return local;
}

std::optional<Value> LocalSchema::columns(const QString& key) const {
  std::optional<QString> json = text(key);
  if (!json) return std::nullopt;
  return parseJSON(*json);  // unreadable text reads as no list, like one never stored
}

void LocalSchema::setColumns(const QString& key, const std::optional<Value>& value) {
  // A value that cannot be serialized ends up like a missing one, so it clears the old list rather
  // than keeping it.
  std::optional<QString> json = value ? jsonSerializedString(*value) : std::nullopt;
  setValue(key, json ? Value(*json) : Value());
}

}  // namespace qd
