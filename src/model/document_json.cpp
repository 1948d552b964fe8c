#include "model/document_json.h"

#include "foundation/json.h"
#include "foundation/uid.h"
#include "model/document_day_text.h"
#include "model/document_display_values.h"
#include "model/document_property.h"
#include "model/document_schema.h"
#include "model/document_services.h"
#include "model/document_tags.h"
#include "model/export_file_names.h"
#include "model/tax_details.h"
#include "platform/kit/dates.h"
#include "platform/kit/uniform_types.h"

namespace qd {
namespace {

template <class T>
Value optionalValue(const std::optional<T>& value) {
  return value ? Value(*value) : Value();
}

Value amountText(const std::optional<Decimal>& amount) { return amount ? Value(amount->toString()) : Value(); }

Value dayText(const std::optional<QDateTime>& date) {
  return date && date->isValid() ? Value(jsonDayString(*date)) : Value();
}

Value flagValue(const DocumentSchema& document, const QString& key) {
  return optionalValue(document.primitiveValue(key).asBool());
}

QString uidOrNew(const DocumentSchema& document) {
  std::optional<QString> uid = document.text(QStringLiteral("uid"));
  return uid ? *std::move(uid) : qyUUID();
}

Value reference(const BaseSchema* record) { return record ? referenceJSONObject(*record) : Value(); }

Value assetJSONObject(const std::optional<QString>& assetUrl) {
  if (!assetUrl) return Value();
  const std::shared_ptr<const DocumentServices> services = documentServices();
  const std::optional<AssetFacts> facts = services->assetFacts(*assetUrl);
  if (!facts) return Value();
  const QString uti = utiForMIME(facts->type).value_or(QStringLiteral("public.data"));
  const std::optional<QUrl> file = services->fileUrlForAssetUrl(*assetUrl);
  return Value{{QStringLiteral("ext"), filenameExtensionForUTI(uti).value_or(QStringLiteral("data"))},
               {QStringLiteral("uti"), uti},
               {QStringLiteral("type"), facts->type},
               {QStringLiteral("sha1"), facts->checksum},
               {QStringLiteral("url"), file ? Value(file->toString(QUrl::FullyEncoded)) : Value()},
               {QStringLiteral("size"), Value(facts->size)}};
}

Value amountsObject(const DocumentSchema& document) {
  return Value{{QStringLiteral("net"), amountText(netNormalized(document))},
               {QStringLiteral("gross"), amountText(amountNormalized(document))},
               {QStringLiteral("tax"), amountText(taxNormalized(document))},
               {QStringLiteral("currency"), DocumentSchema::defaultCurrencyCode()},
               {QStringLiteral("exchangeRate"), amountText(document.decimal(QStringLiteral("exchangeRate")))}};
}

Value amountsOriginalObject(const DocumentSchema& document) {
  ValueArray lines;
  for (const TaxDetail& line : qyTaxDetailsList(document))
    lines.push_back(Value{{QStringLiteral("percent"), Decimal::fromDouble(line.percent()).toString()},
                          {QStringLiteral("value"), line.amount().twoDigits().toString()}});
  return Value{{QStringLiteral("net"), amountText(document.net())},
               {QStringLiteral("gross"), amountText(document.decimal(QStringLiteral("gross")))},
               {QStringLiteral("tax"), amountText(document.decimal(QStringLiteral("tax")))},
               {QStringLiteral("currency"), optionalValue(document.text(QStringLiteral("currencyCode")))},
               {QStringLiteral("taxDetails"), Value(std::move(lines))}};
}

}  // namespace

Value referenceJSONObject(const BaseSchema& record) {
  const std::optional<QString> uid = record.text(QStringLiteral("uid"));
  const std::optional<QString> title = record.text(QStringLiteral("title"));
  return Value{{QStringLiteral("id"), uid ? Value(*uid) : Value::null()},
               {QStringLiteral("title"), title ? Value(*title) : Value::null()}};
}

Value CategorySchema::toJSONObject() const { return referenceJSONObject(*this); }
Value ContactSchema::toJSONObject() const { return referenceJSONObject(*this); }
Value TagSchema::toJSONObject() const { return referenceJSONObject(*this); }

Value DocumentSchema::toJSONObject() const {
  // Taken first, so that a missing creation date reads as the moment the writer started; only
  // then, as reading the clock in local time costs more than the rest of a record.
  const std::optional<QDateTime> created = date(QStringLiteral("dateCreated"));
  const QDateTime now = created ? QDateTime() : Clock::now();
  const std::optional<QDateTime> paymentDate = date(QStringLiteral("paymentDate"));
  ValueArray tags;
  for (const std::shared_ptr<TagSchema>& tag : qyTags(*this)) tags.push_back(tag->toJSONObject());
  const std::optional<QString> asset = text(QStringLiteral("asset"));
  const std::optional<QString> assetOriginal = text(QStringLiteral("assetOriginal"));
  const Value object{
      {QStringLiteral("id"), uidOrNew(*this)},
      {QStringLiteral("isConfirmed"), flagValue(*this, QStringLiteral("confirmed"))},
      {QStringLiteral("isPaid"), paymentDate.has_value()},
      {QStringLiteral("isMarked"), flagValue(*this, QStringLiteral("star"))},
      {QStringLiteral("isCredit"), flagValue(*this, QStringLiteral("credit"))},
      {QStringLiteral("isDocument"), qyIsDocument()},
      {QStringLiteral("doctype"), optionalValue(text(QStringLiteral("doctype")))},
      {QStringLiteral("title"), optionalValue(text(QStringLiteral("title")))},
      {QStringLiteral("reference"), optionalValue(text(QStringLiteral("name")))},
      {QStringLiteral("notes"), optionalValue(text(QStringLiteral("notes")))},
      {QStringLiteral("text"), optionalValue(text(QStringLiteral("content")))},
      {QStringLiteral("category"), reference(qyCategory().get())},
      {QStringLiteral("contact"), reference(qyContact().get())},
      {QStringLiteral("tags"), Value(std::move(tags))},
      {QStringLiteral("date"), dayText(dayDate(*this))},
      {QStringLiteral("datePayment"), dayText(paymentDate)},
      {QStringLiteral("dateAdded"), jsonStringFromDate(created.value_or(now))},
      {QStringLiteral("amounts"), amountsObject(*this)},
      {QStringLiteral("amountsOriginal"), amountsOriginalObject(*this)},
      {QStringLiteral("iban"), optionalValue(text(QStringLiteral("iban")))},
      {QStringLiteral("asset"), assetJSONObject(asset)},
      {QStringLiteral("assetOriginal"), assetJSONObject(assetOriginal)},
      {QStringLiteral("assetUrl"), optionalValue(asset)},
      {QStringLiteral("assetUrlOriginal"), optionalValue(assetOriginal)},
      {QStringLiteral("exportFileName"), promisedFileName(*this)},
  };
  // Drops, at every depth, the members without value, the references' nulls included.
  Value compatible = jsonCompatibleValue(object);
  return compatible.isObject() ? compatible : Value(ValueObject{});
}

void addDocumentJSONProperties(PropertyTable& table) {
  table.add(documentProperty("toJSONObject", [](const DocumentSchema& d) { return d.toJSONObject(); }, {}));
  table.add(documentProperty("toDictionary", [](const DocumentSchema& d) { return d.toDictionary(); }, {}));
  table.add(documentProperty("toPlistObject", [](const DocumentSchema& d) { return d.toPlistObject(); }, {}));
}

}  // namespace qd
