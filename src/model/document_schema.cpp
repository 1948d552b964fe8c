/*
 * Publishes a document's computed values under string keys and gives fresh documents their
 * starting values. An entry's getter wraps a typed DocumentSchema method in a Value; its setter,
 * where there is one, first checks the kind of the incoming Value and calls the typed method only
 * when it fits. The Boolean a setter returns tells the caller whether the value was taken. The
 * table is built once, on first use, starting from the base class's table, and other modules add
 * their entries to it before it is shared.
 */
#include "model/document_schema.h"

#include "model/document_display_values.h"
#include "model/document_json.h"
#include "model/document_tags.h"
#include "model/export_file_names.h"
#include "model/record_lookup.h"
#include "model/tax_details.h"

namespace qd {
namespace {

template <class T>
Value optionalValue(const std::optional<T>& value) {
  return value ? Value(*value) : Value();
}

// The cast is unchecked, so entries built on these helpers may only be used with records that
// really are a DocumentSchema.
const DocumentSchema& document(const Record& record) { return static_cast<const DocumentSchema&>(record); }
DocumentSchema& document(Record& record) { return static_cast<DocumentSchema&>(record); }

// The null setter is what makes the key read-only.
Property readOnly(const char* name, std::function<Value(const DocumentSchema&)> getter, QStringList dependentKeys) {
  return {QString::fromLatin1(name), [getter](const Record& r) { return getter(document(r)); }, nullptr,
          std::move(dependentKeys)};
}

// The setter's answer is passed on unchanged: false means that the value was refused and the
// document not touched.
Property readWrite(const char* name, std::function<Value(const DocumentSchema&)> getter,
                   std::function<bool(DocumentSchema&, const Value&)> setter, QStringList dependentKeys) {
  return {QString::fromLatin1(name), [getter](const Record& r) { return getter(document(r)); },
          [setter](Record& r, const Value& v) { return setter(document(r), v); }, std::move(dependentKeys)};
}

// Setters of computed keys take what bindings hand them; a value of the wrong kind is refused.
std::optional<std::optional<Decimal>> decimalArgument(const Value& v) {
  // The two layers of optional keep two answers apart: an empty outer one refuses the value, an
  // empty inner one clears the attribute. A missing value therefore gives a filled outer optional
  // around an empty inner one.
  if (v.isNone()) return std::optional<Decimal>();
  // Being convertible to a decimal is not enough: isNumber also has to hold, so a value of another
  // kind that merely converts is refused.
  if (auto d = v.asDecimal(); d && v.isNumber()) return std::optional<Decimal>(*d);
  return std::nullopt;
}

std::optional<std::optional<QDateTime>> dateArgument(const Value& v) {
  if (v.isNone()) return std::optional<QDateTime>();
  if (v.isDate()) return std::optional<QDateTime>(v.toDate());
  return std::nullopt;
}

std::optional<std::optional<QString>> textArgument(const Value& v) {
  if (v.isNone()) return std::optional<QString>();
  if (v.isString()) return std::optional<QString>(v.toString());
  return std::nullopt;
}

PropertyTable makeProperties() {
  // Booking values read as nothing for a plain document, so they depend on the kind of record as
  // well as on their own attribute. This key is itself computed and in turn depends on doctype.
  const QStringList receipt = {QStringLiteral("qyReadIsReceipt")};
  PropertyTable t(&BaseSchema::properties());
  t.add(readWrite(
      "qyIsDocument", [](const DocumentSchema& d) { return Value(d.qyIsDocument()); },
      [](DocumentSchema& d, const Value& v) {
        // A value without a Boolean reading leaves the document alone and is reported as refused.
        auto b = v.asBool();
        if (b) d.setQyIsDocument(*b);
        return b.has_value();
      },
      {"doctype"}));
  t.add(readOnly("qyReadIsReceipt", [](const DocumentSchema& d) { return Value(d.qyReadIsReceipt()); },
                 {"doctype"}));
  t.add(readWrite(
      "qyIsCredit", [](const DocumentSchema& d) { return Value(d.qyIsCredit()); },
      [](DocumentSchema& d, const Value& v) {
        auto b = v.asBool();
        if (b) d.setQyIsCredit(*b);
        return b.has_value();
      },
      {"credit"}));
  t.add(readOnly("qyReadIsCredit", [](const DocumentSchema& d) { return optionalValue(d.qyReadIsCredit()); },
                 receipt + QStringList{"credit"}));
  t.add(readOnly("qyReadCurrencyCode",
                 [](const DocumentSchema& d) { return optionalValue(d.qyReadCurrencyCode()); },
                 receipt + QStringList{"currencyCode"}));
  t.add(readWrite(
      "qyPaymentDate", [](const DocumentSchema& d) { return optionalValue(d.qyPaymentDate()); },
      [](DocumentSchema& d, const Value& v) {
        // A date is stored, a missing value clears the payment date, and a number gives an empty
        // outer optional, so the setter is not called and false goes back.
        auto date = dateArgument(v);
        if (date) d.setQyPaymentDate(*date);
        return date.has_value();
      },
      receipt + QStringList{"paymentDate"}));
  t.add(readWrite(
      "qyGross", [](const DocumentSchema& d) { return optionalValue(d.qyGross()); },
      [](DocumentSchema& d, const Value& v) {
        auto gross = decimalArgument(v);
        if (gross) d.setQyGross(*gross);
        return gross.has_value();
      },
      receipt + QStringList{"gross"}));
  t.add(readOnly("qyReadNet", [](const DocumentSchema& d) { return optionalValue(d.qyReadNet()); },
                 receipt + QStringList{"net"}));
  t.add(readOnly("qyReadTax", [](const DocumentSchema& d) { return optionalValue(d.qyReadTax()); },
                 receipt + QStringList{"tax"}));
  // The entry for qyReadNet names this key as its dependency, so a change of gross or tax reaches
  // it through here.
  t.add(readOnly("net", [](const DocumentSchema& d) { return optionalValue(d.net()); }, {"gross", "tax"}));
  t.add(readOnly("signedNet", [](const DocumentSchema& d) { return optionalValue(d.signedNet()); }, {}));
  t.add(readOnly("signedTax", [](const DocumentSchema& d) { return optionalValue(d.signedTax()); }, {}));
  t.add(readOnly("signedAmount", [](const DocumentSchema& d) { return optionalValue(d.signedAmount()); }, {}));
  t.add(readOnly("signedGross", [](const DocumentSchema& d) { return optionalValue(d.signedGross()); }, {}));
  t.add(readOnly("defaultCurrencyCode", [](const DocumentSchema&) { return Value(DocumentSchema::defaultCurrencyCode()); },
                 {}));
  for (const char* name : {"defaultCurrency", "isDefaultCurrency"})
    t.add(readOnly(name, [](const DocumentSchema& d) { return Value(d.isDefaultCurrency()); }, {"currencyCode"}));
  t.add(readOnly("currencyString", [](const DocumentSchema& d) { return optionalValue(d.currencyString()); }, {}));
  t.add(readWrite(
      "qyCurrencyCode", [](const DocumentSchema& d) { return optionalValue(d.qyCurrencyCode()); },
      [](DocumentSchema& d, const Value& v) {
        // A missing value is accepted too, but it does not leave the currency empty:
        // setQyCurrencyCode turns nothing into the default code.
        auto code = textArgument(v);
        if (code) d.setQyCurrencyCode(*code);
        return code.has_value();
      },
      {"currencyCode"}));
  t.add(readOnly("qyContactTitle", [](const DocumentSchema& d) { return optionalValue(d.qyContactTitle()); },
                 {"contact"}));
  t.add(readOnly("qyCategoryTitle", [](const DocumentSchema& d) { return optionalValue(d.qyCategoryTitle()); },
                 {"category"}));
  // These modules add to the same table by reference, which has to happen here, while it can still
  // be changed; callers of properties() only get it as const.
  addDocumentDisplayProperties(t);
  addTaxDetailProperties(t);
  addTagProperties(t);
  addDocumentJSONProperties(t);
  addExportFileNameProperties(t);
  return t;
}

}  // namespace

// The local static is initialised once even when several threads ask first, and the reference
// stays valid until the program ends. Nothing called while the table is being built may call this
// function, since re-entering the initialisation is undefined.
const PropertyTable& DocumentSchema::properties() {
  static const PropertyTable table = makeProperties();
  return table;
}

void DocumentSchema::awakeFromInsert() {
  BaseSchema::awakeFromInsert();
  // Only attributes still unset after the base class has run are filled, so a value it has set
  // stays. The qualified call goes straight to Record's version and skips an override in a derived
  // class.
  auto setIfUnset = [this](const QString& key, const Value& value) {
    if (primitiveValue(key).isNone()) Record::setKVOPrimitiveValue(key, value);
  };
  setIfUnset(QStringLiteral("currencyCode"), defaultCurrencyCode());
  // Storing false is not the same as leaving the flag unset: the signed amounts negate only when
  // credit is set and false.
  for (const char* key : {"busy", "archived", "star", "credit", "confirmed", "ocr"})
    setIfUnset(QString::fromLatin1(key), false);
}

std::shared_ptr<DocumentSchema> DocumentSchema::qyMakeDocumentSchemaWithMOC(ObjectContext& moc) {
  return insertRecord<DocumentSchema>(std::nullopt, std::nullopt, moc);
}

}  // namespace qd
