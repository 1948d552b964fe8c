/*
 * Builds the two nested pasteboard objects from a document's stored attributes, its related
 * records and its normalized amounts. Small helpers turn optionals into Values, which keeps the
 * rule for missing values in one place for both builders. The first record is mostly flat, while
 * the second groups provider, category, amounts and payment into objects of their own. A separate
 * filter picks the bookings out of a mixed list of records.
 */
#include "model/pasteboard_records.h"

#include "model/document_display_values.h"
#include "model/document_tags.h"
#include "model/schema_classes.h"
#include "model/tax_details.h"

namespace qd {
namespace {

Value text(const std::optional<QString>& value) { return value.value_or(QString()); }

// Amounts travel as text, not as numbers, so 119.5 is written as "119.5" and a missing amount as
// "", which differs from "0".
Value decimalText(const std::optional<Decimal>& value) { return value ? value->toString() : QString(); }

Value dateOrEmpty(const std::optional<QDateTime>& date) { return date ? Value(*date) : Value(QString()); }

// Reads the attribute directly, without the receipt check of the qyRead getters, so a stored value
// is passed on for any kind of document.
Value storedText(const DocumentSchema& document, const char* key) {
  return text(document.text(QString::fromLatin1(key)));
}

Value storedDecimal(const DocumentSchema& document, const char* key) {
  return decimalText(document.decimal(QString::fromLatin1(key)));
}

// Accepts a null record, so a document without contact or category needs no check in the builders.
std::optional<QString> titleOf(const BaseSchemaPtr& record) {
  return record ? record->text(QStringLiteral("title")) : std::nullopt;
}

std::optional<QString> uidOf(const BaseSchemaPtr& record) {
  return record ? record->text(QStringLiteral("uid")) : std::nullopt;
}

// The key is "uuid" although the attribute is uid. Without a record the object is still there, as
// {"title": "", "uuid": ""}.
Value titleAndUid(const BaseSchemaPtr& record) {
  return Value{{QStringLiteral("title"), text(titleOf(record))},
               {QStringLiteral("uuid"), text(uidOf(record))}};
}

Value fileUrlText(const DocumentSchema& document) {
  std::optional<QUrl> url = pdfFileUrl(document);
  return url ? url->toString(QUrl::FullyEncoded) : QString();
}

// Does not use the text helper, because a missing uid must become null rather than the empty text.
Value documentUid(const DocumentSchema& document) {
  std::optional<QString> uid = document.text(QStringLiteral("uid"));
  return uid ? Value(*uid) : Value::null();
}

Value taxDetails(const DocumentSchema& document) {
  ValueObject lines;
  for (const auto& [key, amount] : qyTaxDetailsObject(document)) lines.emplace(key, Value(amount));
  return Value(std::move(lines));
}

}  // namespace

// "amounts" pairs the normalized gross with the library's currency, and "documentAmounts" pairs
// the stored gross and tax with the document's own code. The two pairs must not be mixed.
Value pasteboardRecordV1(const DocumentSchema& document) {
  const BaseSchemaPtr contact = document.qyContact();
  const BaseSchemaPtr category = document.qyCategory();
  return Value{
      {QStringLiteral("provider"), text(titleOf(contact))},
      {QStringLiteral("providerUUID"), text(uidOf(contact))},
      {QStringLiteral("category"), text(titleOf(category))},
      {QStringLiteral("categoryUUID"), text(uidOf(category))},
      {QStringLiteral("amounts"), Value{{QStringLiteral("gross"), decimalText(amountNormalized(document))},
                                        {QStringLiteral("currency"), DocumentSchema::defaultCurrencyCode()}}},
      {QStringLiteral("documentAmounts"),
       Value{{QStringLiteral("gross"), storedDecimal(document, "gross")},
             {QStringLiteral("tax"), storedDecimal(document, "tax")},
             {QStringLiteral("currency"), storedText(document, "currencyCode")}}},
      {QStringLiteral("date"), dateOrEmpty(document.date(QStringLiteral("date")))},
      {QStringLiteral("note"), storedText(document, "notes")},
      {QStringLiteral("url"), fileUrlText(document)},
      {QStringLiteral("uuid"), documentUid(document)},
  };
}

Value pasteboardRecordV2(const DocumentSchema& document) {
  // These are the uids as stored, so one whose tag was deleted is still listed.
  const QStringList tagUids = qyTagsUIDList(document);
  // Read once for both payment fields: "paid" is true exactly when a payment date is stored, and
  // without one the date is "".
  const std::optional<QDateTime> paymentDate = document.date(QStringLiteral("paymentDate"));
  // The values in the document's own currency, placed inside "amounts" next to the normalized ones
  // and the exchange rate.
  const Value original{
      {QStringLiteral("net"), decimalText(document.net())},
      {QStringLiteral("gross"), storedDecimal(document, "gross")},
      {QStringLiteral("tax"), storedDecimal(document, "tax")},
      {QStringLiteral("currency"), storedText(document, "currencyCode")},
      {QStringLiteral("taxDetails"), taxDetails(document)},
  };
  return Value{
      {QStringLiteral("provider"), titleAndUid(document.qyContact())},
      {QStringLiteral("category"), titleAndUid(document.qyCategory())},
      {QStringLiteral("amounts"),
       Value{{QStringLiteral("net"), decimalText(netNormalized(document))},
             {QStringLiteral("tax"), decimalText(taxNormalized(document))},
             {QStringLiteral("gross"), decimalText(amountNormalized(document))},
             {QStringLiteral("currency"), DocumentSchema::defaultCurrencyCode()},
             {QStringLiteral("exchangeRate"), storedDecimal(document, "exchangeRate")},
             {QStringLiteral("original"), original}}},
      {QStringLiteral("tags"), Value(ValueArray(tagUids.begin(), tagUids.end()))},
      {QStringLiteral("payment"), Value{{QStringLiteral("paid"), paymentDate.has_value()},
                                        {QStringLiteral("date"), dateOrEmpty(paymentDate)}}},
      {QStringLiteral("reference"), storedText(document, "name")},
      {QStringLiteral("date"), dateOrEmpty(document.date(QStringLiteral("date")))},
      {QStringLiteral("note"), storedText(document, "notes")},
      {QStringLiteral("url"), fileUrlText(document)},
      {QStringLiteral("uuid"), documentUid(document)},
  };
}

std::vector<std::shared_ptr<DocumentSchema>> qyFilterLedra(const std::vector<RecordPtr>& records) {
  std::vector<std::shared_ptr<DocumentSchema>> bookings;
  for (const RecordPtr& record : records) {
    // The cast gives null for records of other classes, and the test below must check that before
    // it asks for the document type.
    auto document = std::dynamic_pointer_cast<DocumentSchema>(record);
    if (document && !document->qyIsDocument()) bookings.push_back(std::move(document));
  }
  return bookings;
}

}  // namespace qd
