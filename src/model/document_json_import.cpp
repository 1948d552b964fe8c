// Filling a fresh document from a document JSON object, as the duplication of documents
// and the import of JSON files do. Members are applied one after the other in a fixed
// order; each stands on its own, so one of the wrong form never stops the others.

#include "foundation/logger.h"
#include "model/document_day_text.h"
#include "model/document_display_values.h"
#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/record_lookup.h"
#include "model/smart_assignment.h"
#include "model/tax_details.h"
#include "model/vx_classifier.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/dates.h"
#include "platform/kit/uniform_types.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace qd {
namespace {

template <class T>
Value optionalValue(const std::optional<T>& value) {
  return value ? Value(*value) : Value();
}

std::optional<QString> jsonText(const Value& value) {
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// JSON's true and false, or a number that is exactly 1 or 0 (as older writers stored flags).
std::optional<bool> jsonBool(const Value& value) {
  if (value.isBool()) return value.toBool();
  if (!value.isNumber()) return std::nullopt;
  const std::optional<Decimal> number = value.asDecimal();
  if (number && *number == Decimal(1)) return true;
  if (number && *number == Decimal(0)) return false;
  return std::nullopt;
}

// A number out of Decimal's range reads as NaN, which no store or sum should receive; one
// of 10^38 or more would be written back with hundreds of digits, which no amount has.
std::optional<Decimal> decimalOfText(const QString& text) {
  const std::optional<Decimal> number = Decimal::fromString(text);
  if (!number) return std::nullopt;
  static const Decimal kLimit = Decimal::fromParts(1, Decimal::kMaxDigits);
  if (number->isNaN() || number->abs() >= kLimit) {
    LumoLogger::log().warn(
        QStringLiteral("Refusing the amount %1 of a document JSON object: it has more than %2 digits")
            .arg(text.left(60))
            .arg(Decimal::kMaxDigits));
    return std::nullopt;
  }
  return number;
}

// Amounts travel as decimal texts; a JSON number in their place went through a binary
// fraction somewhere and is not taken. A text that is no number counts as none.
std::optional<Decimal> jsonAmount(const Value& value) {
  if (!value.isString()) return std::nullopt;
  return decimalOfText(value.toString());
}

// A document day: the day a text names in its own date part, the local day of a date object;
// kept as the start of that day here.
std::optional<QDateTime> jsonDay(const Value& value) {
  if (value.isDate() && value.toDate().isValid()) return dayStart(value.toDate());
  if (!value.isString()) return std::nullopt;
  const std::optional<QDate> day = dayOfJSONString(value.toString());
  if (!day) return std::nullopt;
  return dateWithYear(day->year(), day->month(), day->day());
}

std::optional<QDateTime> jsonDate(const Value& value) {
  if (value.isDate() && value.toDate().isValid()) return value.toDate();
  if (!value.isString()) return std::nullopt;
  const QDateTime date = vxDateFromJSONString(value.toString());
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<Decimal> rounded(const std::optional<Decimal>& amount) {
  if (!amount) return std::nullopt;
  return amount->twoDigits();
}

// Elements of an array that holds objects only; nothing for any other value.
const ValueArray* arrayOfObjects(const Value& value) {
  if (!value.isArray()) return nullptr;
  for (const Value& element : value.toArray())
    if (!element.isObject()) return nullptr;
  return &value.toArray();
}

void applyTaxDetails(DocumentSchema& document, const Value& member) {
  const ValueArray* lines = arrayOfObjects(member);
  if (!lines) return;
  for (const Value& line : *lines) {
    const std::optional<QString> percent = jsonText(line[QStringLiteral("percent")]);
    const std::optional<QString> amount = jsonText(line[QStringLiteral("value")]);
    if (!percent || !amount) continue;
    const std::optional<Decimal> rate = decimalOfText(*percent);
    const std::optional<Decimal> value = decimalOfText(*amount);
    if (!rate || !value) continue;
    qySetTaxDetailWithPercent(document, rate->toDouble(), value->twoDigits());
  }
}

void applyTags(DocumentSchema& document, const Value& member) {
  const ValueArray* tags = arrayOfObjects(member);
  if (!tags) return;
  QStringList titles;
  for (const Value& tag : *tags) titles << jsonText(tag[QStringLiteral("title")]).value_or(QString());
  qyTagsSetByString(document, titles);
}

using TitleAssignment = std::function<void(DocumentSchema&, const QString&)>;

// A related record named by {"id", "title"} or by a bare title: the live record of the uid
// when there is one, else the record of the title, found or made. A reference with an id
// comes from another library's export, whose document states its values as they stand: the
// record of its title is set as it is. One without an id is assigned with the smart rules
// (which can bring a category and hand the record on to other documents). True when the
// member names a record at all.
template <class T>
bool applyReference(DocumentSchema& document, const Value& member, const QString& key, TitleAssignment smartly) {
  std::optional<QString> uid;
  std::optional<QString> title;
  if (member.isObject()) {
    uid = jsonText(member[QStringLiteral("id")]);
    title = jsonText(member[QStringLiteral("title")]);
  } else {
    title = jsonText(member);
  }
  if (uid) {
    if (std::shared_ptr<T> record = fetchRecord<T>(uid, document.context())) {
      document.setValue(key, record->uid());
    } else if (title) {
      if (BaseSchemaPtr titled = document.qyAssignByTitleWithEntityName(T::kEntityName, *title, std::nullopt))
        document.setValue(key, titled->uid());
    }
    return true;
  }
  if (title) smartly(document, *title);
  return title.has_value();
}

// Whether the file, its links resolved, lies in the files folder of a library package (the
// "assets" folder beside the package's "info.json"), where the writer's file URLs point.
bool isLibraryAssetFile(const QString& canonicalPath) {
  for (QDir folder = QFileInfo(canonicalPath).dir(); !folder.isRoot(); ) {
    const QString name = folder.dirName();
    if (!folder.cdUp()) return false;
    if (name == QLatin1String("assets") && QFileInfo(folder.filePath(QStringLiteral("info.json"))).isFile())
      return true;
  }
  return false;
}

// The content of the file an asset object names. The object may come from a file of unknown
// origin, and whatever is read here is stored in the library and synced to every device: so
// only a regular file inside a library package's files is read, never a web address, a
// device, a pipe or any other file of the machine (also not through a link).
std::optional<QByteArray> assetContent(const Value& member) {
  const std::optional<QString> text = jsonText(member[QStringLiteral("url")]);
  if (!text) return std::nullopt;
  const QUrl url(*text);
  if (!url.isValid()) return std::nullopt;
  if (!url.isLocalFile()) {
    LumoLogger::log().warn(QStringLiteral("Refusing to read a document file from a URL that is no file URL: %1")
                               .arg(url.toDisplayString()));
    return std::nullopt;
  }
  const QString path = url.toLocalFile();
  if (!QFileInfo::exists(path)) return std::nullopt;
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) {
    LumoLogger::log().warn(QStringLiteral("Refusing to read a document file that is no regular file: %1").arg(path));
    return std::nullopt;
  }
  if (!isLibraryAssetFile(canonical)) {
    LumoLogger::log().warn(
        QStringLiteral("Refusing to read a document file from outside the files of a library: %1").arg(path));
    return std::nullopt;
  }
  return readWholeFile(canonical);
}

using AssetSetter = void (DocumentSchema::*)(const QByteArray&, const std::optional<QString>&,
                                             const std::optional<QString>&);

void applyAsset(DocumentSchema& document, const Value& member, AssetSetter store) {
  if (!member.isObject()) return;
  const std::optional<QByteArray> content = assetContent(member);
  if (!content || content->isEmpty()) return;
  const std::optional<QString> uti = jsonText(member[QStringLiteral("uti")]);
  (document.*store)(*content, QStringLiteral("unnamed"), uti ? mimeForUTI(*uti) : std::nullopt);
}

}  // namespace

void DocumentSchema::fromJSONObject(const Value& object) {
  const auto text = [&](const char* member) { return optionalValue(jsonText(object[member])); };
  const auto flag = [&](const char* member) { return jsonBool(object[member]).value_or(false); };
  const Value& amounts = object[QStringLiteral("amounts")];
  const Value& original = object[QStringLiteral("amountsOriginal")];

  setValue(QStringLiteral("title"), text("title"));
  setValue(QStringLiteral("notes"), text("notes"));
  setValue(QStringLiteral("name"), text("reference"));
  // The text, and the sender fingerprint made from it, before the contact's smart rules read it.
  const std::optional<QString> content = jsonText(object[QStringLiteral("text")]);
  setValue(QStringLiteral("content"), optionalValue(content));
  setValue(QStringLiteral("metaData"), content ? Value(VXClassifier::tokenStringForContent(*content)) : Value());
  setDayDate(*this, jsonDay(object[QStringLiteral("date")]));
  setValue(QStringLiteral("paymentDate"), optionalValue(jsonDay(object[QStringLiteral("datePayment")])));
  const QDateTime added = jsonDate(object[QStringLiteral("dateAdded")]).value_or(Clock::now());
  setValue(QStringLiteral("dateCreated"), added);
  setValue(QStringLiteral("dateUpdated"), added);
  setValue(QStringLiteral("confirmed"), flag("isConfirmed"));
  setValue(QStringLiteral("star"), flag("isMarked"));
  setValue(QStringLiteral("credit"), flag("isCredit"));
  setValue(QStringLiteral("doctype"), text("doctype"));
  // Normalised as a typed code is ("eur" is EUR); a blank or missing code clears it.
  if (const std::optional<QString> code = jsonText(original[QStringLiteral("currency")]);
      code && !code->trimmed().isEmpty())
    setQyCurrencyCode(code->trimmed());
  else
    setValue(QStringLiteral("currencyCode"), Value());
  setValue(QStringLiteral("gross"), optionalValue(rounded(jsonAmount(original[QStringLiteral("gross")]))));
  setValue(QStringLiteral("exchangeRate"), optionalValue(jsonAmount(amounts[QStringLiteral("exchangeRate")])));
  // The converted amount counts only for a foreign currency; in the library's own the
  // gross is the amount.
  if (const std::optional<Decimal> converted = jsonAmount(amounts[QStringLiteral("gross")]);
      converted && !isDefaultCurrency())
    setValue(QStringLiteral("amount"), converted->twoDigits());
  setValue(QStringLiteral("tax"), optionalValue(rounded(jsonAmount(original[QStringLiteral("tax")]))));
  applyTaxDetails(*this, original[QStringLiteral("taxDetails")]);
  applyTags(*this, object[QStringLiteral("tags")]);
  const bool categoryNamed = applyReference<CategorySchema>(*this, object[QStringLiteral("category")],
                                                            QStringLiteral("category"), assignCategory);
  // "provider" is the older name of the contact, taken only where "contact" is absent.
  const QString contactMember = object.contains(QStringLiteral("contact")) ? QStringLiteral("contact")
                                                                           : QStringLiteral("provider");
  // A category the object names itself stays: the contact's smart rules must not replace it.
  applyReference<ContactSchema>(*this, object[contactMember], QStringLiteral("contact"),
                                [categoryNamed](DocumentSchema& document, const QString& title) {
                                  qyAssignContactWithTitle(document, title, !categoryNamed);
                                });
  setValue(QStringLiteral("iban"), text("iban"));
  applyAsset(*this, object[QStringLiteral("asset")], &DocumentSchema::qyAssetSetWithData);
  applyAsset(*this, object[QStringLiteral("assetOriginal")], &DocumentSchema::qyAssetOriginalSetWithData);
  setValue(QStringLiteral("busy"), false);
  setValue(QStringLiteral("archived"), false);
}

}  // namespace qd
