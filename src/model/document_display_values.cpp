/*
 * Derives the values a document shows and exports from its stored attributes: amounts in the
 * library's currency, signed amounts, texts, dates, a reference number and image names. The
 * amounts are worked out on BookingAmounts, a plain set of values filled either from a document or
 * from loose values, so both routes share the same arithmetic. Signed values and texts are built
 * on top of those results. Most amounts and texts give nothing when qyIsDocument is true.
 * addDocumentDisplayProperties publishes the functions under property keys, together with the keys
 * each one reads, so that changes can be traced to them.
 */
#include "model/document_display_values.h"

#include "model/decimal_sign.h"
#include "model/document_property.h"
#include "model/document_services.h"
#include "platform/kit/dates.h"

#include <QRegularExpression>

namespace qd {
namespace {

std::optional<Decimal> stored(const DocumentSchema& document, const char* key) {
  return document.decimal(QString::fromLatin1(key));
}

// Only a stored false makes a debit. With credit unset the answer is false as well, so the signed
// amounts keep their sign.
bool isDebit(const DocumentSchema& document) {
  const Value credit = document.primitiveValue(QStringLiteral("credit"));
  return credit.isBool() && !credit.toBool();
}

// The sign is applied to the finished amount: 119.00 on a debit becomes -119.00, and a missing
// amount stays missing.
std::optional<Decimal> signedFor(const DocumentSchema& document, const std::optional<Decimal>& amount) {
  return isDebit(document) ? qyNegative(amount) : amount;
}

// A missing amount is passed on to the formatter, which decides the text for it.
QString formatted(const std::optional<Decimal>& amount) { return documentServices()->formatAmount(amount); }

// Nothing here means that the record is a plain document. A booking without an amount still gets
// whatever text the formatter returns.
std::optional<QString> bookingText(const DocumentSchema& document, const std::optional<Decimal>& amount) {
  if (document.qyIsDocument()) return std::nullopt;
  return formatted(amount);
}

std::optional<QString> withCode(const DocumentSchema& document, const QString& code,
                                const std::optional<Decimal>& amount) {
  if (document.qyIsDocument()) return std::nullopt;
  return code + QLatin1Char(' ') + formatted(amount);
}

}  // namespace

// The library's amounts of a document in another currency exist only with its exchange rate:
// counting a foreign amount 1:1 would put it into sums and exports as the library's money.
std::optional<Decimal> amountNormalized(const DocumentSchema& document) {
  if (document.qyIsDocument()) return std::nullopt;
  return amountNormalized(bookingAmounts(document));
}

// With the default currency, amount and exchangeRate are not read at all, so values left over from
// an earlier foreign currency have no influence.
BookingAmounts bookingAmounts(const DocumentSchema& document) {
  static const QString kGross = QStringLiteral("gross"), kTax = QStringLiteral("tax"),
                       kAmount = QStringLiteral("amount"), kRate = QStringLiteral("exchangeRate");
  const bool defaultCurrency = document.isDefaultCurrency();
  return bookingAmountsOf(document.primitiveValue(kGross), document.primitiveValue(kTax), defaultCurrency,
                          defaultCurrency ? Value() : document.primitiveValue(kAmount),
                          defaultCurrency ? Value() : document.primitiveValue(kRate));
}

// Lets a caller that holds bare values get the same results as from a document. A value of another
// kind than Decimal counts as missing.
BookingAmounts bookingAmountsOf(const Value& gross, const Value& tax, bool defaultCurrency, const Value& amount,
                                const Value& exchangeRate) {
  // As BaseSchema::decimal reads a stored value: a Decimal only.
  const auto decimal = [](const Value& value) { return value.isDecimal() ? value.asDecimal() : std::nullopt; };
  BookingAmounts amounts;
  amounts.gross = decimal(gross);
  amounts.tax = decimal(tax);
  amounts.defaultCurrency = defaultCurrency;
  if (!defaultCurrency) {
    amounts.amount = decimal(amount);
    amounts.exchangeRate = decimal(exchangeRate);
  }
  return amounts;
}

// The order of the tests is the rule. A foreign booking needs a rate even when its converted
// amount is stored; with a rate, the stored amount wins over the computed one. Otherwise gross
// 119.00 at rate 0.9137 gives 108.7303, reduced to 108.73.
std::optional<Decimal> amountNormalized(const BookingAmounts& amounts) {
  if (amounts.defaultCurrency) return amounts.gross;
  if (!amounts.exchangeRate) return std::nullopt;
  if (amounts.amount) return amounts.amount;
  if (!amounts.gross) return std::nullopt;
  return (*amounts.gross * *amounts.exchangeRate).twoDigits();
}

// The net is taken in the document's own currency and converted afterwards: gross 119.00 less tax
// 19.00 is 100.00, which at rate 0.9137 is 91.37. The product is not cut to two digits, unlike the
// computed amount.
std::optional<Decimal> netNormalized(const BookingAmounts& amounts) {
  std::optional<Decimal> net = netOfGross(amounts.gross, amounts.tax);
  if (amounts.defaultCurrency || !net) return net;
  if (!amounts.exchangeRate) return std::nullopt;
  return *net * *amounts.exchangeRate;
}

// A zero gross counts as no net at all, while a missing or zero tax means that the net equals the
// gross.
std::optional<Decimal> netOfGross(const std::optional<Decimal>& gross, const std::optional<Decimal>& tax) {
  if (!gross || gross->isZero()) return std::nullopt;
  if (!tax || tax->isZero()) return gross;
  return *gross - *tax;
}

// The default currency has rate 1 whatever is stored. A foreign document without a stored rate
// gives nothing, which marks it as not convertible.
std::optional<Decimal> exchangeRateNormalized(const DocumentSchema& document) {
  if (document.qyIsDocument()) return std::nullopt;
  if (document.isDefaultCurrency()) return Decimal(1);
  return stored(document, "exchangeRate");
}

std::optional<Decimal> netNormalized(const DocumentSchema& document) {
  if (document.qyIsDocument()) return std::nullopt;
  return netNormalized(bookingAmounts(document));
}

// A foreign tax is the difference of converted amount and net rather than the stored tax times the
// rate, so net and tax add up to the amount. With amount 108.73 and net 91.37 it is 17.36, where
// 19.00 at rate 0.9137 would be 17.3603. A stored amount takes part in the same way.
std::optional<Decimal> taxNormalized(const DocumentSchema& document) {
  if (document.qyIsDocument()) return std::nullopt;
  if (document.isDefaultCurrency()) return stored(document, "tax");
  std::optional<Decimal> net = netNormalized(document);
  std::optional<Decimal> amount = amountNormalized(document);
  if (!net || !amount) return std::nullopt;
  Decimal tax = *amount - *net;
  // In a foreign currency a difference of zero reads as no tax; in the default currency the stored
  // tax is returned as it is, zero included.
  if (tax.isZero()) return std::nullopt;
  return tax;
}

// Returns the raw stored value with no check of its kind.
Value grossMagic(const DocumentSchema& document) { return document.primitiveValue(QStringLiteral("gross")); }

// Accepts three shapes. A decimal sets the gross and leaves the currency alone. An object sets
// both, and a member of the wrong kind clears its attribute. Anything else, none included, clears
// the gross and keeps the currency.
void setGrossMagic(DocumentSchema& document, const Value& value) {
  const QString gross = QStringLiteral("gross");
  if (value.isDecimal()) {
    document.setValue(gross, value);
    return;
  }
  if (value.isObject()) {
    const Value& amount = value["value"];
    const Value& code = value["currencyCode"];
    document.setValue(gross, amount.isDecimal() ? amount : Value());
    document.setValue(QStringLiteral("currencyCode"), code.isString() ? code : Value());
    return;
  }
  document.setValue(gross, Value());
}

std::optional<Decimal> signedNetNormalized(const DocumentSchema& document) {
  return signedFor(document, netNormalized(document));
}
std::optional<Decimal> signedTaxNormalized(const DocumentSchema& document) {
  return signedFor(document, taxNormalized(document));
}
std::optional<Decimal> signedAmountNormalized(const DocumentSchema& document) {
  return signedFor(document, amountNormalized(document));
}

// The gross, net and tax texts show amounts in the document's own currency; amountString shows the
// one converted to the library's.
std::optional<QString> grossString(const DocumentSchema& document) {
  return bookingText(document, stored(document, "gross"));
}
std::optional<QString> netString(const DocumentSchema& document) {
  return bookingText(document, document.net());
}
std::optional<QString> taxString(const DocumentSchema& document) {
  return bookingText(document, stored(document, "tax"));
}
std::optional<QString> amountString(const DocumentSchema& document) {
  return bookingText(document, amountNormalized(document));
}

std::optional<QString> grossWithCurrencyString(const DocumentSchema& document) {
  return withCode(document, document.currencyString().value_or(QString()), stored(document, "gross"));
}
std::optional<QString> netWithCurrencyString(const DocumentSchema& document) {
  return withCode(document, document.currencyString().value_or(QString()), document.net());
}
// Uses the library's code and not the document's, because the normalized amount is already in the
// library's currency.
std::optional<QString> amountWithCurrencyString(const DocumentSchema& document) {
  return withCode(document, DocumentSchema::defaultCurrencyCode(), amountNormalized(document));
}

// A foreign booking shows both sides, the own amount before the arrow and the library's after it,
// for instance CHF 119.00 and then EUR 108.73. Plain documents have left by the first line, so
// both inner calls return a text and the empty fallbacks are not reached.
std::optional<QString> grossWithAllCurrenciesString(const DocumentSchema& document) {
  if (document.qyIsDocument()) return std::nullopt;
  QString own = grossWithCurrencyString(document).value_or(QString());
  if (document.isDefaultCurrency()) return own;
  return own + QStringLiteral(" \u2192 ") + amountWithCurrencyString(document).value_or(QString());
}

std::optional<QDateTime> dayDate(const DocumentSchema& document) {
  return document.date(QStringLiteral("date"));
}

// Stores the start of the day, so the time of the given date is dropped. A missing or invalid date
// clears the attribute.
void setDayDate(DocumentSchema& document, const std::optional<QDateTime>& date) {
  document.setValue(QStringLiteral("date"), date && date->isValid() ? Value(dayStart(*date)) : Value());
}

// The payment date counts only while the setting in the services says so; otherwise, or when there
// is none, the document's date is used.
std::optional<QDateTime> significantDate(const DocumentSchema& document) {
  std::optional<QDateTime> paymentDate = document.date(QStringLiteral("paymentDate"));
  if (paymentDate && documentServices()->paymentDateSignificant()) return paymentDate;
  return document.date(QStringLiteral("date"));
}

QString dateString(const DocumentSchema& document) {
  std::optional<QDateTime> date = document.date(QStringLiteral("date"));
  return date ? documentServices()->formatShortDate(*date) : QString();
}

// Taken from the creation date, not from the document's own date. A record without one reports the
// current year, so that result can change as time passes.
int year(const DocumentSchema& document) {
  return yearOfCommonEra(document.date(QStringLiteral("dateCreated")).value_or(Clock::now()));
}

int64_t referenceNumberOfText(const QString& reference) {
  // A shortest prefix, leading zeros, the last run of digits, a tail without digits. Unicode
  // classes as the rest of the interface's patterns use them.
  static const QRegularExpression pattern(QStringLiteral("^(.*?)(0*)(\\d+)([^\\d]*)$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  // In "RE-2024-0042" the prefix has to grow to "RE-2024-", because the tail may hold no digits;
  // the zeros are split off and 42 remains.
  const QRegularExpressionMatch match = pattern.match(reference.trimmed());
  if (!match.hasMatch()) return 0;
  bool ok = false;
  // A run of digits too long for 64 bits fails to convert and gives 0, the same result as a text
  // without digits, so 0 cannot be taken as a real number.
  const qlonglong number = match.captured(3).toLongLong(&ok, 10);
  return ok ? static_cast<int64_t>(number) : 0;
}

int64_t referenceNumber(const DocumentSchema& document) {
  std::optional<QString> name = document.text(QStringLiteral("name"));
  return name ? referenceNumberOfText(*name) : 0;
}

std::optional<QUrl> pdfFileUrl(const DocumentSchema& document) {
  return documentServices()->assetFileUrl(document);
}

// Strict parsing refuses malformed text instead of repairing it, and the scheme test drops other
// addresses, such as web ones, so the result names a file.
std::optional<QUrl> originalSourceFileURL(const DocumentSchema& document) {
  std::optional<QString> text = document.text(QStringLiteral("urlString"));
  if (!text) return std::nullopt;
  const QUrl url(*text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("file")) return std::nullopt;
  return url;
}

// Credits are excluded, and the gross must be above zero: a missing, zero or negative gross gives
// false.
bool hasBankPaymentData(const DocumentSchema& document) {
  if (document.qyIsCredit()) return false;
  std::optional<Decimal> gross = stored(document, "gross");
  return gross && *gross > Decimal(0);
}

std::optional<QString> flagImage(const DocumentSchema& document) {
  if (!document.flag(QStringLiteral("star"))) return std::nullopt;
  return QStringLiteral("ListStar");
}

// The document test comes first, so a plain document gets its own image whatever its credit flag
// holds.
QString creditImage(const DocumentSchema& document) {
  if (document.qyIsDocument()) return QStringLiteral("ListDocument");
  return document.qyIsCredit() ? QStringLiteral("ListCredit") : QStringLiteral("ListDebit");
}

// The key lists must follow the functions above: a source left out here means that
// changeAffectsKey misses its changes. When a function starts to read another attribute, its list
// needs that key too.
void addDocumentDisplayProperties(PropertyTable& t) {
  // Each list names what its value reads; a derived key stands for everything it reads.
  const QStringList currency{"currencyCode", "defaultCurrencyCode", "doctype"};
  using FromDocument = std::optional<Decimal> (*)(const DocumentSchema&);
  // The cast picks the overload that takes a document; amountNormalized and netNormalized also
  // exist for BookingAmounts, so the bare name would be ambiguous.
  t.add(documentProperty("amountNormalized", FromDocument(amountNormalized), currency + QStringList{"gross", "amount", "exchangeRate"}));
  t.add(documentProperty("exchangeRateNormalized", exchangeRateNormalized, currency + QStringList{"exchangeRate"}));
  t.add(documentProperty("netNormalized", FromDocument(netNormalized), currency + QStringList{"net", "exchangeRateNormalized"}));
  t.add(documentProperty("taxNormalized", taxNormalized,
                         currency + QStringList{"tax", "netNormalized", "amountNormalized"}));
  t.add(documentProperty("grossMagic", grossMagic,
                         [](DocumentSchema& d, const Value& v) {
                           setGrossMagic(d, v);
                           // No value is refused, because setGrossMagic turns an unsuitable one
                           // into a cleared gross.
                           return true;
                         },
                         {"gross"}));
  // A changed exchangeRate arrives here in steps, through exchangeRateNormalized and
  // netNormalized, so only the nearest sources are listed.
  t.add(documentProperty("signedNetNormalized", signedNetNormalized, {"netNormalized", "credit"}));
  t.add(documentProperty("signedTaxNormalized", signedTaxNormalized, {"taxNormalized", "credit"}));
  t.add(documentProperty("signedAmountNormalized", signedAmountNormalized,
                         {"amountNormalized", "doctype", "credit"}));

  t.add(documentProperty("grossString", grossString, {"gross", "doctype"}));
  t.add(documentProperty("netString", netString, {"net", "doctype"}));
  t.add(documentProperty("taxString", taxString, {"tax", "doctype"}));
  t.add(documentProperty("amountString", amountString, {"amountNormalized", "doctype"}));
  t.add(documentProperty("grossWithCurrencyString", grossWithCurrencyString, {"gross", "currencyCode", "doctype"}));
  t.add(documentProperty("netWithCurrencyString", netWithCurrencyString, {"net", "currencyCode", "doctype"}));
  t.add(documentProperty("amountWithCurrencyString", amountWithCurrencyString,
                         {"amountNormalized", "currencyCode", "defaultCurrencyCode", "doctype"}));
  t.add(documentProperty("grossWithAllCurrenciesString", grossWithAllCurrenciesString,
                         {"grossWithCurrencyString", "amountWithCurrencyString"}));

  t.add(documentProperty("dayDate", dayDate,
                         [](DocumentSchema& d, const Value& v) {
                           // A value that is neither none nor a date is refused and the stored day
                           // stays; none clears it.
                           if (!v.isNone() && !v.isDate()) return false;
                           setDayDate(d, v.isDate() ? std::optional<QDateTime>(v.toDate()) : std::nullopt);
                           return true;
                         },
                         {"date"}));
  t.add(documentProperty("significantDate", significantDate, {"date", "paymentDate"}));
  t.add(documentProperty("dateString", dateString, {"date"}));
  t.add(documentProperty("year", year, {"dateCreated"}));

  t.add(documentProperty("referenceNumber", referenceNumber, {"name"}));
  t.add(documentProperty("pdfFileUrl", pdfFileUrl, {"asset"}));
  t.add(documentProperty("originalSourceFileURL", originalSourceFileURL, {"urlString"}));
  t.add(documentProperty("hasBankPaymentData", hasBankPaymentData, {"credit", "gross"}));
  t.add(documentProperty("flagImage", flagImage, {"star"}));
  t.add(documentProperty("creditImage", creditImage, {"credit", "doctype"}));
}

}  // namespace qd
