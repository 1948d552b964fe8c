// Entries of the document's property table made from typed functions of a document: the
// value they return becomes the property's value (nothing becomes missing), so views,
// templates and predicates reach them by name.

#ifndef QUILLDESK_MODEL_DOCUMENT_PROPERTY_H_
#define QUILLDESK_MODEL_DOCUMENT_PROPERTY_H_

#include "model/document_schema.h"
#include "platform/store/property_table.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace qd {

inline Value propertyValue(Value value) { return value; }
template <class T>
Value propertyValue(const std::optional<T>& value) {
  return value ? Value(*value) : Value();
}
template <class T>
Value propertyValue(const T& value) {
  return Value(value);
}

template <class Getter>
Property documentProperty(const char* name, Getter getter, QStringList dependentKeys) {
  return {QString::fromLatin1(name),
          [getter](const Record& record) {
            return propertyValue(getter(static_cast<const DocumentSchema&>(record)));
          },
          nullptr, std::move(dependentKeys)};
}

// A property whose setter takes the bound value as it comes; the setter says whether it
// accepted it.
template <class Getter>
Property documentProperty(const char* name, Getter getter,
                          std::function<bool(DocumentSchema&, const Value&)> setter,
                          QStringList dependentKeys) {
  Property property = documentProperty(name, std::move(getter), std::move(dependentKeys));
  property.setter = [setter](Record& record, const Value& value) {
    return setter(static_cast<DocumentSchema&>(record), value);
  };
  return property;
}

}  // namespace qd

#endif  // QUILLDESK_MODEL_DOCUMENT_PROPERTY_H_
