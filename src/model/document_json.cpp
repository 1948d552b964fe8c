/*
 * Turns a document and its related records into their JSON form. documentMembers walks the
 * document once and hands each member to a sink chosen by template: TreeSink collects nested value
 * objects for toJSONObject, TextSink appends text for appendDocumentJSON. The bodies of nested
 * objects are generic lambdas, run against a child of the same kind of sink, so both forms come
 * from one listing. Small helpers first turn stored attributes into a Value, where an absent
 * attribute becomes a missing Value that the sinks drop. Standalone references to a contact,
 * category or tag take a separate path, which writes null instead.
 */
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

// Kept as text because the import takes amounts only from strings: "12.5" is read back, a JSON
// number 12.5 is refused.
Value amountText(const std::optional<Decimal>& amount) { return amount ? Value(amount->toString()) : Value(); }

// An unset date and an invalid one both give a missing value, so the member is left out.
Value dayText(const std::optional<QDateTime>& date) {
  return date && date->isValid() ? Value(jsonDayString(*date)) : Value();
}

// Three outcomes: true, false, or no member for a flag without a value. The import reads the
// absent member as false.
Value flagValue(const DocumentSchema& document, const QString& key) {
  return optionalValue(document.primitiveValue(key).asBool());
}

// The substitute id is not stored in the document, so writing a document without uid twice asks
// for a new id each time.
QString uidOrNew(const DocumentSchema& document) {
  std::optional<QString> uid = document.text(QStringLiteral("uid"));
  return uid ? *std::move(uid) : qyUUID();
}

bool isNone(const Value& value) { return value.isMissing() || value.isNull(); }

// The members of the document object are listed once, below, for two sinks: one that builds
// the object as a value and one that writes its JSON text directly (the streamed export),
// each member given in the order of its key's bytes, the order the stable writer sorts to.
// Members without value are left out, at every depth.
class TreeSink;

// Collects the elements of one array. Its object() is defined after TreeSink, because the body
// needs that type complete.
class TreeList {
 public:
  template <class Body>
  void object(Body body);
  ValueArray items;
};

class TreeSink {
 public:
  void member(const char* key, Value value) {
    if (!isNone(value)) members.emplace(QLatin1String(key), std::move(value));
  }
  template <class Body>
  void object(const char* key, Body body) {
    // The child is filled completely before it is moved into the parent. It is added even when it
    // stayed empty, as TextSink also writes {} and [] for containers without content; the two have
    // to agree on this.
    TreeSink child;
    body(child);
    members.emplace(QLatin1String(key), Value(std::move(child.members)));
  }
  template <class Each>
  void array(const char* key, Each each) {
    TreeList list;
    each(list);
    members.emplace(QLatin1String(key), Value(std::move(list.items)));
  }
  ValueObject members;
};

template <class Body>
void TreeList::object(Body body) {
  TreeSink element;
  body(element);
  items.push_back(Value(std::move(element.members)));
}

// Writes the elements of one array straight into the caller's buffer, which must outlive it. The
// brackets come from TextSink::array.
class TextList {
 public:
  explicit TextList(QByteArray& out) : out_(out) {}
  template <class Body>
  void object(Body body);

 private:
  QByteArray& out_;
  bool first_ = true;
};

// Writes members in the order they are given and cannot sort or take back anything, so the order
// of the calls is the order in the text.
class TextSink {
 public:
  explicit TextSink(QByteArray& out) : out_(out) {}
  void member(const char* key, const Value& value) {
    // Checked before the key is written; otherwise a comma and a key without a value would stay in
    // the text.
    if (isNone(value)) return;
    writeKey(key);
    appendStableJSON(out_, value);
  }
  template <class Body>
  void object(const char* key, Body body) {
    writeKey(key);
    writeObject(out_, body);
  }
  template <class Each>
  void array(const char* key, Each each) {
    writeKey(key);
    out_ += '[';
    TextList list(out_);
    each(list);
    out_ += ']';
  }
  template <class Body>
  static void writeObject(QByteArray& out, Body body) {
    out += '{';
    // A new sink for each object brings its own first_, so commas are counted per depth: in
    // {"a":{"b":"1","c":"2"}} only "c" gets one.
    TextSink members(out);
    body(members);
    out += '}';
  }

 private:
  void writeKey(const char* key) {  // the keys below need no escape
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += key;
    out_ += "\":";
  }
  QByteArray& out_;
  bool first_ = true;
};

template <class Body>
void TextList::object(Body body) {
  if (!first_) out_ += ',';
  first_ = false;
  TextSink::writeObject(out_, body);
}

// Missing values are left out here, whereas referenceJSONObject gives null for them. A record with
// neither uid nor title becomes an empty object.
template <class Sink>
void referenceMembers(Sink& sink, const BaseSchema& record) {
  sink.member("id", optionalValue(record.text(QStringLiteral("uid"))));
  sink.member("title", optionalValue(record.text(QStringLiteral("title"))));
}

template <class Sink>
void referenceMember(Sink& sink, const char* key, const BaseSchema* record) {
  if (record) sink.object(key, [&](auto& members) { referenceMembers(members, *record); });
}

template <class Sink>
void assetMember(Sink& sink, const char* key, const std::optional<QString>& assetUrl) {
  if (!assetUrl) return;
  const std::shared_ptr<const DocumentServices> services = documentServices();
  const std::optional<AssetFacts> facts = services->assetFacts(*assetUrl);
  // Without facts the whole object is left out, but documentMembers still writes the stored
  // address under "assetUrl".
  if (!facts) return;
  // A MIME type without a known uniform type falls back to "public.data", and a uniform type
  // without an extension to "data", so "uti" and "ext" are present in every asset object.
  const QString uti = utiForMIME(facts->type).value_or(QStringLiteral("public.data"));
  const std::optional<QUrl> file = services->fileUrlForAssetUrl(*assetUrl);
  sink.object(key, [&](auto& members) {
    members.member("ext", Value(filenameExtensionForUTI(uti).value_or(QStringLiteral("data"))));
    members.member("sha1", Value(facts->checksum));
    members.member("size", Value(facts->size));
    members.member("type", Value(facts->type));
    members.member("url", file ? Value(file->toString(QUrl::FullyEncoded)) : Value());
    members.member("uti", Value(uti));
  });
}

// A new member has to go in at the place of its key's bytes, or the streamed text no longer
// matches the sorted one: "assetOriginal" precedes "assetUrl" since 'O' sorts before 'U', and
// "amounts" precedes "amountsOriginal" as its prefix.
template <class Sink>
void documentMembers(Sink& sink, const DocumentSchema& document) {
  // Taken first, so that a missing creation date reads as the moment the writer started; only
  // then, as reading the clock in local time costs more than the rest of a record.
  const std::optional<QDateTime> created = document.date(QStringLiteral("dateCreated"));
  const QDateTime now = created ? QDateTime() : Clock::now();
  const std::optional<QDateTime> paymentDate = document.date(QStringLiteral("paymentDate"));
  const std::optional<QString> asset = document.text(QStringLiteral("asset"));
  const std::optional<QString> assetOriginal = document.text(QStringLiteral("assetOriginal"));
  // Amounts in the library's currency. With a gross of 119 and a tax of 19 in that currency,
  // gross, net and tax read 119, 100 and 19. A tax of zero is left out here, while
  // "amountsOriginal" keeps a stored 0. A plain document has none of the three.
  sink.object("amounts", [&](auto& amounts) {
    amounts.member("currency", Value(DocumentSchema::defaultCurrencyCode()));
    amounts.member("exchangeRate", amountText(document.decimal(QStringLiteral("exchangeRate"))));
    amounts.member("gross", amountText(amountNormalized(document)));
    amounts.member("net", amountText(netNormalized(document)));
    amounts.member("tax", amountText(taxNormalized(document)));
  });
  // The document's own stored amounts, in its own currency; the import fills gross, tax and tax
  // lines from these and not from "amounts".
  sink.object("amountsOriginal", [&](auto& amounts) {
    amounts.member("currency", optionalValue(document.text(QStringLiteral("currencyCode"))));
    amounts.member("gross", amountText(document.decimal(QStringLiteral("gross"))));
    amounts.member("net", amountText(document.net()));
    amounts.member("tax", amountText(document.decimal(QStringLiteral("tax"))));
    amounts.array("taxDetails", [&](auto& lines) {
      for (const TaxDetail& line : qyTaxDetailsList(document))
        lines.object([&](auto& detail) {
          // The rate is held as a double and goes through Decimal to become text, the only form
          // the import accepts for a tax line.
          detail.member("percent", Value(Decimal::fromDouble(line.percent()).toString()));
          detail.member("value", Value(line.amount().twoDigits().toString()));
        });
    });
  });
  assetMember(sink, "asset", asset);
  assetMember(sink, "assetOriginal", assetOriginal);
  sink.member("assetUrl", optionalValue(asset));
  sink.member("assetUrlOriginal", optionalValue(assetOriginal));
  // The pointer object returned by qyCategory is a temporary that lives until this call ends,
  // which is what keeps the raw pointer valid; don't store it in a variable of its own.
  referenceMember(sink, "category", document.qyCategory().get());
  referenceMember(sink, "contact", document.qyContact().get());
  sink.member("date", dayText(dayDate(document)));
  // When a creation date exists, now is an invalid date, but value_or then doesn't pick it.
  sink.member("dateAdded", Value(jsonStringFromDate(created.value_or(now))));
  sink.member("datePayment", dayText(paymentDate));
  sink.member("doctype", optionalValue(document.text(QStringLiteral("doctype"))));
  sink.member("exportFileName", Value(promisedFileName(document)));
  sink.member("iban", optionalValue(document.text(QStringLiteral("iban"))));
  sink.member("id", Value(uidOrNew(document)));
  sink.member("isConfirmed", flagValue(document, QStringLiteral("confirmed")));
  sink.member("isCredit", flagValue(document, QStringLiteral("credit")));
  sink.member("isDocument", Value(document.qyIsDocument()));
  sink.member("isMarked", flagValue(document, QStringLiteral("star")));
  // Depends only on a payment date being stored, not on amounts.
  sink.member("isPaid", Value(paymentDate.has_value()));
  sink.member("notes", optionalValue(document.text(QStringLiteral("notes"))));
  sink.member("reference", optionalValue(document.text(QStringLiteral("name"))));
  sink.array("tags", [&](auto& tags) {
    for (const std::shared_ptr<TagSchema>& tag : qyTags(document))
      tags.object([&](auto& members) { referenceMembers(members, *tag); });
  });
  sink.member("text", optionalValue(document.text(QStringLiteral("content"))));
  sink.member("title", optionalValue(document.text(QStringLiteral("title"))));
}

}  // namespace

// Both keys are present in every result, with null for a missing value, unlike the references
// nested in a document.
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
  TreeSink object;
  documentMembers(object, *this);
  return Value(std::move(object.members));
}

// Appends at the end of out and leaves what is already there, so a caller can place separators
// between documents.
void appendDocumentJSON(QByteArray& out, const DocumentSchema& document) {
  TextSink::writeObject(out, [&](TextSink& members) { documentMembers(members, document); });
}

void addDocumentJSONProperties(PropertyTable& table) {
  // The object is built anew at each reading of the property.
  table.add(documentProperty("toJSONObject", [](const DocumentSchema& d) { return d.toJSONObject(); }, {}));
  table.add(documentProperty("toDictionary", [](const DocumentSchema& d) { return d.toDictionary(); }, {}));
  table.add(documentProperty("toPlistObject", [](const DocumentSchema& d) { return d.toPlistObject(); }, {}));
}

}  // namespace qd
