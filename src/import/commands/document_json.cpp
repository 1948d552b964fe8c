/*
 * Builds the JSON object of a document by reading its stored fields under one set of names and
 * writing them under another. Optional texts, amounts and dates pass through helpers or checks
 * that leave the key out when there is no value, whereas the tags, both amount objects and a few
 * derived members are written for every document. Contacts, categories and tags are reduced to a
 * short reference, and assets to what their URL tells about them.
 */
#include "import/commands/document_json.h"

#include "model/document_display_values.h"
#include "model/document_tags.h"
#include "model/tax_details.h"
#include "foundation/uid.h"
#include "sync/asset_url.h"

#include <QMimeDatabase>

namespace qd {

namespace {

// An absent value leaves the key out altogether, so a reader can tell a missing text from an empty
// one.
void insertText(Value& object, const QString& key, const std::optional<QString>& text) {
  if (text) object.insert(key, *text);
}

void insertAmount(Value& object, const QString& key, const std::optional<Decimal>& amount) {
  // Written as text, so the decimal digits do not pass through a binary floating-point number.
  if (amount) object.insert(key, amount->toString());
}

// Gives nothing when the URL text yields no asset information, and the caller then leaves the
// asset member out.
std::optional<Value> assetJSONObject(const std::optional<QString>& assetUrlText) {
  const std::optional<AssetInfo> info = assetInfoFromAssetUrl(assetUrlText);
  if (!info) return std::nullopt;
  const QMimeType mime = QMimeDatabase().mimeTypeForName(info->type);
  // A type name the MIME database does not know gives an invalid type, and a known type may have
  // no suffix; both end as "data", so "ext" is never empty.
  const QString suffix = mime.isValid() ? mime.preferredSuffix() : QString();
  return Value{{QStringLiteral("ext"), suffix.isEmpty() ? QStringLiteral("data") : suffix},
               {QStringLiteral("uti"), info->type},
               {QStringLiteral("type"), info->type},
               {QStringLiteral("sha1"), info->checksum},
               {QStringLiteral("size"), Value(info->size)}};
}

}  // namespace

// The conversion to UTC has to come first because the closing Z is only a quoted literal. Local
// midnight of 15 March 2024 at UTC+1 comes out as 2024-03-14T23:00:00.000Z, so the calendar day in
// the text can differ from the local one.
QString jsonDateString(const QDateTime& date) {
  return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// Unlike the optional members of a document, both keys are present in every reference, with null
// standing for a missing value.
Value referenceJSONObject(const BaseSchema& record) {
  const std::optional<QString> uid = record.text(QStringLiteral("uid"));
  const std::optional<QString> title = record.text(QStringLiteral("title"));
  return Value{{QStringLiteral("id"), uid ? Value(*uid) : Value::null()},
               {QStringLiteral("title"), title ? Value(*title) : Value::null()}};
}

Value documentJSONObject(const DocumentSchema& document) {
  Value object = ValueObject{};
  // A document without a uid gets a fresh one for this object only; it is not stored, so a second
  // call gives a different id.
  object.insert(QStringLiteral("id"), document.text(QStringLiteral("uid")).value_or(qyUUID()));
  // Maps a stored flag to its outward name. A flag that was never set is left out, which keeps it
  // distinct from a stored false.
  const auto flagMember = [&](const char* member, const char* key) {
    const Value value = document.primitiveValue(QString::fromLatin1(key));
    if (!value.isNone()) object.insert(QString::fromLatin1(member), value.toBool());
  };
  flagMember("isConfirmed", "confirmed");
  // Paid is not a flag of its own here: it follows from the presence of a payment date, the same
  // field that gives "datePayment" below.
  object.insert(QStringLiteral("isPaid"), document.date(QStringLiteral("paymentDate")).has_value());
  flagMember("isMarked", "star");
  flagMember("isCredit", "credit");
  object.insert(QStringLiteral("isDocument"), document.qyIsDocument());
  insertText(object, QStringLiteral("doctype"), document.text(QStringLiteral("doctype")));
  insertText(object, QStringLiteral("title"), document.text(QStringLiteral("title")));
  insertText(object, QStringLiteral("reference"), document.text(QStringLiteral("name")));
  insertText(object, QStringLiteral("notes"), document.text(QStringLiteral("notes")));
  insertText(object, QStringLiteral("text"), document.text(QStringLiteral("content")));
  if (auto category = document.qyCategory()) object.insert(QStringLiteral("category"), referenceJSONObject(*category));
  if (auto contact = document.qyContact()) object.insert(QStringLiteral("contact"), referenceJSONObject(*contact));
  ValueArray tags;
  for (const auto& tag : qyTags(document)) tags.push_back(referenceJSONObject(*tag));
  // Inserted even when the list is empty, so readers can rely on the array.
  object.insert(QStringLiteral("tags"), Value(std::move(tags)));
  if (std::optional<QDateTime> day = dayDate(document)) object.insert(QStringLiteral("date"), jsonDateString(*day));
  if (std::optional<QDateTime> paid = document.date(QStringLiteral("paymentDate")))
    object.insert(QStringLiteral("datePayment"), jsonDateString(*paid));
  // Falls back to the present moment when no creation date is stored, so this key is never
  // missing.
  object.insert(QStringLiteral("dateAdded"),
                jsonDateString(document.date(QStringLiteral("dateCreated")).value_or(QDateTime::currentDateTime())));

  // The normalized amounts, labelled with the default currency; the document's own figures and
  // currency code follow in "amountsOriginal".
  Value amounts = ValueObject{};
  insertAmount(amounts, QStringLiteral("net"), netNormalized(document));
  insertAmount(amounts, QStringLiteral("gross"), amountNormalized(document));
  insertAmount(amounts, QStringLiteral("tax"), taxNormalized(document));
  amounts.insert(QStringLiteral("currency"), DocumentSchema::defaultCurrencyCode());
  insertAmount(amounts, QStringLiteral("exchangeRate"), document.decimal(QStringLiteral("exchangeRate")));
  object.insert(QStringLiteral("amounts"), amounts);

  Value original = ValueObject{};
  insertAmount(original, QStringLiteral("net"), document.net());
  insertAmount(original, QStringLiteral("gross"), document.decimal(QStringLiteral("gross")));
  insertAmount(original, QStringLiteral("tax"), document.decimal(QStringLiteral("tax")));
  insertText(original, QStringLiteral("currency"), document.text(QStringLiteral("currencyCode")));
  ValueArray lines;
  for (const TaxDetail& line : qyTaxDetailsList(document))
    lines.push_back(Value{{QStringLiteral("percent"), Decimal::fromDouble(line.percent()).toString()},
                          {QStringLiteral("value"), line.amount().twoDigits().toString()}});
  original.insert(QStringLiteral("taxDetails"), Value(std::move(lines)));
  object.insert(QStringLiteral("amountsOriginal"), original);

  insertText(object, QStringLiteral("iban"), document.text(QStringLiteral("iban")));
  // The asset objects need a URL that can be taken apart, while "assetUrl" and "assetUrlOriginal"
  // below pass on the stored text whatever its form.
  if (auto asset = assetJSONObject(document.text(QStringLiteral("asset")))) object.insert(QStringLiteral("asset"), *asset);
  if (auto asset = assetJSONObject(document.text(QStringLiteral("assetOriginal"))))
    object.insert(QStringLiteral("assetOriginal"), *asset);
  insertText(object, QStringLiteral("assetUrl"), document.text(QStringLiteral("asset")));
  insertText(object, QStringLiteral("assetUrlOriginal"), document.text(QStringLiteral("assetOriginal")));
  return object;
}

}  // namespace qd
