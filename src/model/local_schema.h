// LocalSchema: one record per device and library with that device's own choices (export
// and report options, the column lists of the export and of the report). Its uid is the
// device id; the records of other devices travel with the library but are never used here.

#ifndef QUILLDESK_MODEL_LOCAL_SCHEMA_H_
#define QUILLDESK_MODEL_LOCAL_SCHEMA_H_

#include "model/base_schema.h"

#include <QLatin1String>

#include <memory>
#include <optional>

namespace qd {

class LocalSchema : public SchemaClass<LocalSchema> {
 public:
  static constexpr QLatin1String kEntityName{"LocalSchema"};
  static constexpr QLatin1String kTitlePrefix{"Per device settings for "};
  using SchemaClass::SchemaClass;

  static const PropertyTable& properties();
  const PropertyTable* propertyTable() const override { return &properties(); }

  // This device's record in the context, made and saved when there is none that is not
  // deleted. A failed save is logged; the record is returned all the same.
  static std::shared_ptr<LocalSchema> qySingletonWithMoc(ObjectContext& moc);

  // The column lists: the JSON value of lExportColumns / lReportColumns, whatever its kind;
  // nothing when unset or unreadable. Writing stores the compact text with sorted keys and
  // unescaped slashes; nothing, or a value that is no array or object, clears the attribute.
  std::optional<Value> qyExportColumns() const { return columns(QStringLiteral("lExportColumns")); }
  std::optional<Value> qyReportColumns() const { return columns(QStringLiteral("lReportColumns")); }
  void setQyExportColumns(const std::optional<Value>& value) { setColumns(QStringLiteral("lExportColumns"), value); }
  void setQyReportColumns(const std::optional<Value>& value) { setColumns(QStringLiteral("lReportColumns"), value); }

 private:
  std::optional<Value> columns(const QString& key) const;
  void setColumns(const QString& key, const std::optional<Value>& value);
};

}  // namespace qd

#endif  // QUILLDESK_MODEL_LOCAL_SCHEMA_H_
