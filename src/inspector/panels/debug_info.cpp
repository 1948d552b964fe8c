/*
 * Builds the debug text from a fixed table: each row names an output key, the stored attribute
 * behind it and how its value is shown. debugInfoText reads the attributes one after another,
 * passes each through shownValue and turns the collected object into JSON.
 */
#include "inspector/panels/debug_info.h"

#include "foundation/json.h"
#include "platform/kit/date_description.h"
#include "sync/pretty_json.h"

namespace qd {

namespace {

enum class Form { Plain, Date, Json };

struct Field {
  const char* key;
  const char* attribute;
  Form form;
};

// The key and the attribute may differ: "_id" shows "uid" and "tags" shows "tagsJson". The form
// must suit what the attribute stores, since a Date row whose value is no date comes out as null.
constexpr Field kFields[] = {
    {"X1_token", "metaData", Form::Plain},   {"X2_text", "content", Form::Plain},
    {"_deleted", "deleted_", Form::Plain},   {"_id", "uid", Form::Plain},
    {"amount", "amount", Form::Plain},       {"archived", "archived", Form::Plain},
    {"category", "category", Form::Plain},   {"contact", "contact", Form::Plain},
    {"credit", "credit", Form::Plain},       {"currency", "currencyCode", Form::Plain},
    {"date", "date", Form::Date},            {"doctype", "doctype", Form::Plain},
    {"gross", "gross", Form::Plain},         {"iban", "iban", Form::Plain},
    {"notes", "notes", Form::Plain},         {"paymentDate", "paymentDate", Form::Date},
    {"tags", "tagsJson", Form::Json},        {"taxDetails", "taxDetailsJson", Form::Json},
    {"title", "title", Form::Plain},
};

Value shownValue(const Value& stored, Form form) {
  // An explicit null keeps the key in the output, so an unset attribute can still be seen.
  if (stored.isNone()) return Value::null();
  switch (form) {
    case Form::Plain:
      return stored;
    case Form::Date:
      return stored.isDate() ? Value(descriptionDate(stored.toDate())) : Value::null();
    case Form::Json: {
      const std::optional<Value> parsed = stored.isBytes()    ? parseJSON(stored.toBytes())
                                          : stored.isString() ? parseJSON(stored.toString())
                                                              : std::nullopt;
      // Valid JSON of another kind is dropped as well: a stored [1, 2] parses but is shown as
      // null.
      return parsed && parsed->isObject() ? *parsed : Value::null();
    }
  }
  return Value::null();
}

}  // namespace

QString debugInfoText(const DocumentSchema* document) {
  if (!document) return QString();
  ValueObject info;
  for (const Field& field : kFields)
    info.emplace(QString::fromLatin1(field.key),
                 shownValue(document->primitiveValue(QString::fromLatin1(field.attribute)), field.form));
  return QString::fromUtf8(prettyJSONBytes(Value(std::move(info))));
}

}  // namespace qd
