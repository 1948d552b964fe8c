// Filling a fresh document from a document JSON object, as the duplication of documents
// and the import of JSON files do. Members are applied one after the other in a fixed
// order; each stands on its own, so one of the wrong form never stops the others, and each
// value not taken is named in the answer (null counts as no value, not as one left out).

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

#include <QAnyStringView>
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
  if (number->isNaN() || number->abs() >= kLimit) return std::nullopt;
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

const QString kNotAText = QStringLiteral("not a text");
const QString kNotAFlag = QStringLiteral("neither true nor false");
const QString kNotAnAmount = QStringLiteral("not an amount text with \".\" as separator (like \"12.5\")");
const QString kNotADate = QStringLiteral("not a date text with time and zone (like \"2024-03-15T10:30:05.250Z\")");
const QString kNotAnObject = QStringLiteral("not an object");

// Why an amount member that held a value gave none.
QString amountRefusal(const Value& value) {
  if (value.isString() && Decimal::fromString(value.toString()))
    return QStringLiteral("it has more than %1 digits").arg(Decimal::kMaxDigits);
  return kNotAnAmount;
}

// The members whose values the document goes without.
class LeftOut {
 public:
  // Passes `read` on; names the member when it held a value but `read` got nothing of it.
  template <class T>
  std::optional<T> check(std::optional<T> read, const Value& value, QAnyStringView key, const QString& reason) {
    if (!read && !value.isNone()) add(key.toString(), reason);
    return read;
  }
  void add(const QString& key, const QString& reason) { members_.push_back({key, reason}); }
  std::vector<JSONMemberLeftOut> take() { return std::move(members_); }

 private:
  std::vector<JSONMemberLeftOut> members_;
};

// Elements of an array that holds objects only; nothing for any other value.
const ValueArray* arrayOfObjects(const Value& value) {
  if (!value.isArray()) return nullptr;
  for (const Value& element : value.toArray())
    if (!element.isObject()) return nullptr;
  return &value.toArray();
}

// True when every line was taken.
bool applyTaxDetails(DocumentSchema& document, const Value& member) {
  const ValueArray* lines = arrayOfObjects(member);
  if (!lines) return member.isNone();
  bool all = true;
  for (const Value& line : *lines) {
    const std::optional<QString> percent = jsonText(line[QStringLiteral("percent")]);
    const std::optional<QString> amount = jsonText(line[QStringLiteral("value")]);
    const std::optional<Decimal> rate = percent ? decimalOfText(*percent) : std::nullopt;
    const std::optional<Decimal> value = amount ? decimalOfText(*amount) : std::nullopt;
    if (!rate || !value) {
      all = false;
      continue;
    }
    qySetTaxDetailWithPercent(document, rate->toDouble(), value->twoDigits());
  }
  return all;
}

// True when every tag was taken. A tag without title is the tag of the empty title.
bool applyTags(DocumentSchema& document, const Value& member) {
  const ValueArray* tags = arrayOfObjects(member);
  if (!tags) return member.isNone();
  QStringList titles;
  bool all = true;
  for (const Value& tag : *tags) {
    const Value& title = tag[QStringLiteral("title")];
    all = all && (title.isString() || title.isNone());
    titles << jsonText(title).value_or(QString());
  }
  qyTagsSetByString(document, titles);
  return all;
}

using TitleAssignment = std::function<void(DocumentSchema&, const QString&)>;

// A related record named by {"id", "title"} or by a bare title: the live record of the uid
// when there is one, else the record of the title, found or made. A reference with an id
// comes from another library's export, whose document states its values as they stand: the
// record of its title is set as it is. One without an id is assigned with the smart rules
// (which can bring a category and hand the record on to other documents). True when the
// member names a record at all; a member that names none of this library's is left out.
template <class T>
bool applyReference(DocumentSchema& document, const Value& member, const QString& key, const QString& memberName,
                    TitleAssignment smartly, LeftOut& leftOut) {
  std::optional<QString> uid;
  std::optional<QString> title;
  if (member.isObject()) {
    uid = jsonText(member[QStringLiteral("id")]);
    title = jsonText(member[QStringLiteral("title")]);
  } else {
    title = jsonText(member);
  }
  if (!uid && !title && !member.isNone())
    leftOut.add(memberName, QStringLiteral("neither a title nor an object with an \"id\" or \"title\" text"));
  if (uid) {
    if (std::shared_ptr<T> record = fetchRecord<T>(uid, document.context())) {
      document.setValue(key, record->uid());
    } else if (title) {
      if (BaseSchemaPtr titled = document.qyAssignByTitleWithEntityName(T::kEntityName, *title, std::nullopt))
        document.setValue(key, titled->uid());
    } else {
      leftOut.add(memberName, QStringLiteral("its \"id\" names no record of this library and it has no title"));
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

// A file that cannot be read stays unsaid here: assetContent logs each refusal with its
// path, and a file that is gone is no value of the object.
void applyAsset(DocumentSchema& document, const Value& member, const QString& key, AssetSetter store,
                LeftOut& leftOut) {
  const std::optional<QString> url = member.isObject() ? jsonText(member[QStringLiteral("url")]) : std::nullopt;
  if (!url || !QUrl(*url).isValid()) {
    if (!member.isNone()) leftOut.add(key, QStringLiteral("not an object with a \"url\" text"));
    return;
  }
  const std::optional<QByteArray> content = assetContent(member);
  if (!content || content->isEmpty()) return;
  const std::optional<QString> uti = jsonText(member[QStringLiteral("uti")]);
  (document.*store)(*content, QStringLiteral("unnamed"), uti ? mimeForUTI(*uti) : std::nullopt);
}

}  // namespace

std::vector<JSONMemberLeftOut> DocumentSchema::fromJSONObject(const Value& object) {
  LeftOut leftOut;
  const auto member = [&](const char* key) -> const Value& { return object[QString::fromLatin1(key)]; };
  const auto text = [&](const char* key) {
    return optionalValue(leftOut.check(jsonText(member(key)), member(key), key, kNotAText));
  };
  const auto flag = [&](const char* key) {
    return leftOut.check(jsonBool(member(key)), member(key), key, kNotAFlag).value_or(false);
  };
  // "amounts" and "amountsOriginal" of another form count as empty objects.
  const auto amountsObject = [&](const char* key) -> const Value& {
    static const Value kEmpty;
    if (!member(key).isObject() && !member(key).isNone()) leftOut.add(QString::fromLatin1(key), kNotAnObject);
    return member(key).isObject() ? member(key) : kEmpty;
  };
  const Value& amounts = amountsObject("amounts");
  const Value& original = amountsObject("amountsOriginal");
  const auto amount = [&](const Value& inner, const char* outer, const char* key) {
    const Value& value = inner[QString::fromLatin1(key)];
    const std::optional<Decimal> read = jsonAmount(value);
    if (!read && !value.isNone())
      leftOut.add(QStringLiteral("%1.%2").arg(QLatin1String(outer), QLatin1String(key)), amountRefusal(value));
    return read;
  };

  setValue(QStringLiteral("title"), text("title"));
  setValue(QStringLiteral("notes"), text("notes"));
  setValue(QStringLiteral("name"), text("reference"));
  // The text, and the sender fingerprint made from it, before the contact's smart rules read it.
  const Value content = text("text");
  setValue(QStringLiteral("content"), content);
  setValue(QStringLiteral("metaData"),
           content.isString() ? Value(VXClassifier::tokenStringForContent(content.toString())) : Value());
  setDayDate(*this, leftOut.check(jsonDay(member("date")), member("date"), "date", kNotADate));
  const Value& payment = member("datePayment");
  setValue(QStringLiteral("paymentDate"),
           optionalValue(leftOut.check(jsonDay(payment), payment, "datePayment", kNotADate)));
  const QDateTime added =
      leftOut.check(jsonDate(member("dateAdded")), member("dateAdded"), "dateAdded", kNotADate).value_or(Clock::now());
  setValue(QStringLiteral("dateCreated"), added);
  setValue(QStringLiteral("dateUpdated"), added);
  setValue(QStringLiteral("confirmed"), flag("isConfirmed"));
  setValue(QStringLiteral("star"), flag("isMarked"));
  setValue(QStringLiteral("credit"), flag("isCredit"));
  setValue(QStringLiteral("doctype"), text("doctype"));
  // Normalised as a typed code is ("eur" is EUR); a blank or missing code clears it.
  const Value& currency = original[QStringLiteral("currency")];
  if (const std::optional<QString> code =
          leftOut.check(jsonText(currency), currency, "amountsOriginal.currency", kNotAText);
      code && !code->trimmed().isEmpty())
    setQyCurrencyCode(code->trimmed());
  else
    setValue(QStringLiteral("currencyCode"), Value());
  setValue(QStringLiteral("gross"), optionalValue(rounded(amount(original, "amountsOriginal", "gross"))));
  setValue(QStringLiteral("exchangeRate"), optionalValue(amount(amounts, "amounts", "exchangeRate")));
  // The converted amount counts only for a foreign currency; in the library's own the
  // gross is the amount, and the member is not missed.
  if (!isDefaultCurrency())
    if (const std::optional<Decimal> converted = amount(amounts, "amounts", "gross"))
      setValue(QStringLiteral("amount"), converted->twoDigits());
  setValue(QStringLiteral("tax"), optionalValue(rounded(amount(original, "amountsOriginal", "tax"))));
  if (!applyTaxDetails(*this, original[QStringLiteral("taxDetails")]))
    leftOut.add(QStringLiteral("amountsOriginal.taxDetails"),
                QStringLiteral("not an array of objects with \"percent\" and \"value\" amount texts"));
  if (!applyTags(*this, member("tags")))
    leftOut.add(QStringLiteral("tags"), QStringLiteral("not an array of objects with \"title\" texts"));
  const bool categoryNamed =
      applyReference<CategorySchema>(*this, member("category"), QStringLiteral("category"), QStringLiteral("category"),
                                     assignCategory, leftOut);
  // "provider" is the older name of the contact, taken only where "contact" is absent.
  const QString contactMember = object.contains(QStringLiteral("contact")) ? QStringLiteral("contact")
                                                                           : QStringLiteral("provider");
  // A category the object names itself stays: the contact's smart rules must not replace it.
  applyReference<ContactSchema>(*this, object[contactMember], QStringLiteral("contact"), contactMember,
                                [categoryNamed](DocumentSchema& document, const QString& title) {
                                  qyAssignContactWithTitle(document, title, !categoryNamed);
                                }, leftOut);
  setValue(QStringLiteral("iban"), text("iban"));
  applyAsset(*this, member("asset"), QStringLiteral("asset"), &DocumentSchema::qyAssetSetWithData, leftOut);
  applyAsset(*this, member("assetOriginal"), QStringLiteral("assetOriginal"),
             &DocumentSchema::qyAssetOriginalSetWithData, leftOut);
  setValue(QStringLiteral("busy"), false);
  setValue(QStringLiteral("archived"), false);
  return leftOut.take();
}

}  // namespace qd
