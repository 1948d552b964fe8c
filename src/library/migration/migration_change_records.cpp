/*
 * Turns records read from an old library into the change records the new one starts with.
 * namedRecord builds the part shared by categories, contacts, tags and documents, and the contact
 * and document converters add their own keys to it. Small value converters check what the old
 * record holds, so a missing value becomes a null, a false flag or a zero time instead of an
 * error. Links change from the old store's row keys to uids looked up in OldLibraryContents, which
 * must be filled before a document is converted.
 */
#include "library/migration/migration_change_records.h"

#include "model/document_schema.h"
#include "model/schema_classes.h"
#include "platform/kit/dates.h"
#include "sync/change_record.h"

namespace qd {

namespace {

Value text(const Value& value) { return value.isString() ? value : Value::null(); }
Value flag(const Value& value) { return Value(value.toBool(false)); }
Value decimal(const Value& value) { return value.isDecimal() ? value : Value::null(); }
// A calendar date becomes the integer that days() gives for it, unlike created and updated, which
// timeStamp writes in seconds. A missing date stays null, so it cannot be mistaken for day 0.
Value dayDate(const Value& value) {
  return value.isDate() ? Value(static_cast<int64_t>(days(value.toDate()))) : Value::null();
}
// Whole seconds since 1970. A record without a date gets 0 instead of null, so the key holds a
// number either way.
Value timeStamp(const Value& value) {
  return Value(value.isDate() ? static_cast<int64_t>(value.toDate().toSecsSinceEpoch()) : int64_t{0});
}
// The exchange rate travels as the number object the old store held, which the change log
// has always written as a Boolean for 1 and 0; readers take those back as numbers.
Value legacyNumber(const Value& value) {
  // Only a decimal goes further: 1 becomes true, 0 becomes false, and 1.08 is returned unchanged
  // as a decimal.
  if (!value.isDecimal()) return Value::null();
  const Decimal number = *value.asDecimal();
  if (number == Decimal(1) || number.isZero()) return Value(!number.isZero());
  return value;
}
// Replaces an old row key by the uid of the record it points to. A key that is not in the table
// gives null, so a dangling link is dropped instead of carried over.
Value reference(const QHash<int64_t, QString>& uids, const Value& key) {
  if (!key.isInt() || !uids.contains(key.toInt())) return Value::null();
  return Value(uids.value(key.toInt()));
}

// The keys every converted record has: header, title, notes and hidden flag.
ValueObject namedRecord(const QString& entityName, const OldRecord& old) {
  ValueObject record = changeRecordHeader(entityName, old[QStringLiteral("uid")].toString(), 0);
  record[QStringLiteral("title")] = text(old[QStringLiteral("title")]);
  record[QStringLiteral("notes")] = text(old[QStringLiteral("notes")]);
  record[QStringLiteral("hide")] = flag(old[QStringLiteral("archived")]);
  return record;
}

// Builds one object with the percentage as text for the key and the amount as the value. A row
// lacking either decimal is left out, and of two rows with an equal key the later one stays.
Value taxDetails(const std::vector<OldRecord>& taxValues) {
  ValueObject details;
  for (const OldRecord& taxValue : taxValues) {
    const Value& percent = taxValue[QStringLiteral("percent")];
    const Value& amount = taxValue[QStringLiteral("amount")];
    if (percent.isDecimal() && amount.isDecimal()) details[percent.asDecimal()->toString()] = amount;
  }
  return Value(std::move(details));
}

// A set written as an object: each uid is a key with the value 1, so a uid listed twice counts
// once. Without tags the result is an empty object, not null.
Value tags(const QStringList& uids) {
  ValueObject members;
  for (const QString& uid : uids) members[uid] = Value(1);
  return Value(std::move(members));
}

}  // namespace

ValueObject categoryChangeRecord(const OldRecord& category) { return namedRecord(CategorySchema::kEntityName, category); }

ValueObject contactChangeRecord(const OldRecord& sender) {
  ValueObject record = namedRecord(ContactSchema::kEntityName, sender);
  record[QStringLiteral("iban")] = text(sender[QStringLiteral("iban")]);
  return record;
}

ValueObject tagChangeRecord(const OldRecord& tag) { return namedRecord(TagSchema::kEntityName, tag); }

ValueObject documentChangeRecord(const OldRecord& document, const OldLibraryContents& contents,
                                 const MigratedAssets& assets) {
  // The reference outlives the temporary key, because it points into the document's values or at
  // the shared missing value.
  const auto old = [&document](const char* name) -> const Value& { return document[QString::fromLatin1(name)]; };
  ValueObject record = namedRecord(DocumentSchema::kEntityName, document);
  // The creation time stands for the last change too: the old change time says nothing the
  // new change log could order by.
  record[QStringLiteral("created")] = timeStamp(old("dateCreated"));
  record[QStringLiteral("updated")] = timeStamp(old("dateCreated"));
  // The loops cover keys spelled alike in both stores. Renamed ones have a line of their own, such
  // as currencyCode to currency, urlString to url and inbox to star.
  for (const char* key : {"name", "reference", "content", "metaData"}) record[QString::fromLatin1(key)] = text(old(key));
  record[QStringLiteral("currency")] = text(old("currencyCode"));
  record[QStringLiteral("url")] = text(old("urlString"));
  for (const char* key : {"credit", "busy", "ocr", "confirmed"}) record[QString::fromLatin1(key)] = flag(old(key));
  record[QStringLiteral("star")] = flag(old("inbox"));
  for (const char* key : {"gross", "amount", "tax"}) record[QString::fromLatin1(key)] = decimal(old(key));
  record[QStringLiteral("exchangeRate")] = legacyNumber(old("exchangeRate"));
  for (const char* key : {"date", "paymentDate", "importGroupDate"}) record[QString::fromLatin1(key)] = dayDate(old(key));
  record[QStringLiteral("category")] = reference(contents.categoryUids, old("category"));
  record[QStringLiteral("contact")] = reference(contents.senderUids, old("sender"));
  record[QStringLiteral("tags")] = tags(contents.tagUidsOfDocument.value(document.pk));
  record[QStringLiteral("taxDetails")] = taxDetails(contents.taxValuesOfDocument.value(document.pk));
  // A document can be linked to several banks, but its record has room for one IBAN, so the first
  // in the list is taken.
  const QStringList ibans = contents.ibansOfDocument.value(document.pk);
  record[QStringLiteral("iban")] = ibans.isEmpty() ? Value::null() : Value(ibans.first());
  record[QStringLiteral("asset")] = assets.asset;
  record[QStringLiteral("assetOriginal")] = assets.assetOriginal;
  return record;
}

}  // namespace qd
