/*
 * Keeps a document's tax lines as JSON in one attribute and turns them into a map of Decimals, a
 * rounded list and a total. Reading runs from the attribute through taxDetailsOfStoredValue and
 * decode. Changing one rate reads the whole map, alters it and rewrites it through
 * setQyTaxDetailsObject. The total is a second attribute computed from the stored lines, so it has
 * to be updated after they are written.
 */
#include "model/tax_details.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "foundation/tax_rate.h"
#include "model/decimal_sign.h"
#include "model/document_property.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace qd {
namespace {

// The dependency lists in addTaxDetailProperties spell this name again, so both have to change
// together.
const QString kTaxDetailsJson = QStringLiteral("taxDetailsJson");

struct DecodedLines {
  TaxAmountMap lines;
  QString error;  // empty when the text was read
};

// The setter below stores bytes; a value held as text is turned into UTF-8 so that both forms
// reach the same parser.
QByteArray storedBytes(const Value& stored) {
  return stored.isString() ? stored.toString().toUtf8() : stored.toBytes();
}

// All or nothing: {"19": 3.8, "7": "x"} gives an error and no lines, not the line of rate 19
// alone.
DecodedLines decode(const QByteArray& bytes) {
  JSONParseError parseError;
  std::optional<Value> parsed = parseJSON(bytes, &parseError);
  if (!parsed) return {{}, QStringLiteral("%1 at byte %2").arg(parseError.message).arg(parseError.offset)};
  if (!parsed->isObject()) return {{}, QStringLiteral("the tax details are no JSON object")};
  DecodedLines decoded;
  for (const auto& [key, amount] : parsed->toObject()) {
    std::optional<Decimal> number = amount.isNumber() ? amount.asDecimal() : std::nullopt;
    if (!number) return {{}, QStringLiteral("the amount of rate \"%1\" is no number").arg(key)};
    decoded.lines.emplace(key, *number);
  }
  return decoded;
}

// The key as a C-locale floating-point number, the whole key or nothing: "19", "5.5",
// "-1", "+7", "1e1". Sign and digits as strtod reads them, without its locale.
double percentOfKey(const QString& key) {
  // The two encodings agree only for pure ASCII: "é" is one byte in Latin-1 and two in UTF-8, and
  // a character outside Latin-1 becomes "?".
  QByteArray text = key.toLatin1();
  if (key.isEmpty() || text != key.toUtf8()) return 0;
  const char* begin = text.constData();
  const char* end = begin + text.size();
  // from_chars takes a leading minus but no plus, so the plus is skipped by hand. No second sign
  // may follow it: "+-5" gives 0.
  const bool plus = *begin == '+';
  if (plus) ++begin;
  // from_chars would also read "inf" and "nan", so the first character is checked here. "-inf"
  // passes this test and is caught by isfinite below.
  auto startsNumber = [&](bool signAllowed) {
    return begin != end && ((signAllowed && *begin == '-') || *begin == '.' ||
                            std::isdigit(static_cast<unsigned char>(*begin)));
  };
  if (!startsNumber(!plus)) return 0;
  double percent = 0;
  auto [rest, error] = std::from_chars(begin, end, percent, std::chars_format::general);
  // "19%" stops at the percent sign and leaves a rest; "1e999" is out of range. Both give 0.
  if (error != std::errc() || rest != end || !std::isfinite(percent)) return 0;
  return percent;
}

}  // namespace

TaxAmountMap qyTaxDetailsObject(const DocumentSchema& document) {
  return taxDetailsOfStoredValue(document.primitiveValue(kTaxDetailsJson));
}

TaxAmountMap taxDetailsOfStoredValue(const Value& stored) {
  if (stored.isNone()) return {};
  DecodedLines decoded = decode(storedBytes(stored));
  if (!decoded.error.isEmpty()) {
    LumoLogger::log().warn(QStringLiteral("Error decoding tax details: ") + decoded.error);
    return {};
  }
  return decoded.lines;
}

void setQyTaxDetailsObject(DocumentSchema& document, const TaxAmountMap& lines) {
  ValueObject object;
  for (const auto& [key, amount] : lines) {
    // The writer would put NaN into the text, which no reader takes back.
    if (amount.isNaN()) {
      LumoLogger::log().warn(
          QStringLiteral("Error encoding tax details: the amount of rate \"%1\" is no number").arg(key));
      return;
    }
    object.emplace(key, Value(amount));
  }
  document.setValue(kTaxDetailsJson, stableJSONBytes(Value(std::move(object))));
}

// Keys are ordered as text, so "19" comes before "5.5" and "7".
std::vector<TaxDetail> qyTaxDetailsList(const DocumentSchema& document) {
  std::vector<TaxDetail> details;
  for (const auto& [key, amount] : qyTaxDetailsObject(document))
    details.emplace_back(percentOfKey(key), amount.twoDigits());
  return details;
}

// Unreadable stored text reads as an empty map, so setting a rate over it leaves that one line.
void qySetTaxDetailWithPercent(DocumentSchema& document, double rate, const std::optional<Decimal>& amount) {
  const QString key = qyKeyForTaxRate(rate);
  TaxAmountMap lines = qyTaxDetailsObject(document);
  // An existing amount is replaced, where emplace would keep the old one. Erasing an absent key
  // does nothing.
  if (amount)
    lines.insert_or_assign(key, *amount);
  else
    lines.erase(key);
  setQyTaxDetailsObject(document, lines);
}

void removeAllTaxValues(DocumentSchema& document) { setQyTaxDetailsObject(document, {}); }

// The order matters: clearing first lets the next step start from an empty map, and the sum comes
// last because it reads the stored lines back.
void setTaxForRate(DocumentSchema& document, const std::optional<Decimal>& amount, double rate) {
  removeAllTaxValues(document);
  qySetTaxDetailWithPercent(document, rate, amount);
  qyTaxUpdateSum(document);
}

void qyTaxUpdateSum(DocumentSchema& document) {
  Decimal total;
  for (const TaxDetail& detail : qyTaxDetailsList(document)) total += detail.amount();
  document.setValue(QStringLiteral("tax"), Value(total));
}

std::optional<Decimal> taxForRate(const DocumentSchema& document, double rate, bool signedAmount) {
  const TaxAmountMap lines = qyTaxDetailsObject(document);
  auto line = lines.find(QString::number(rate, 'g', QLocale::FloatingPointShortest));
  if (line == lines.end()) return std::nullopt;
  // With signedAmount, a stored 3.80 comes back as -3.80 for a document that is no credit and as
  // 3.80 for a credit.
  if (signedAmount && !document.qyIsCredit()) return qyNegative(line->second);
  return line->second;
}

// The object property carries the amounts as stored, the list property the rounded ones.
void addTaxDetailProperties(PropertyTable& t) {
  t.add(documentProperty("qyTaxDetailsObject",
                         [](const DocumentSchema& d) {
                           ValueObject object;
                           for (const auto& [key, amount] : qyTaxDetailsObject(d))
                             object.emplace(key, Value(amount));
                           return Value(std::move(object));
                         },
                         {"taxDetailsJson"}));
  t.add(documentProperty("qyTaxDetailsList",
                         [](const DocumentSchema& d) {
                           ValueArray list;
                           for (const TaxDetail& detail : qyTaxDetailsList(d))
                             list.push_back(Value{{QStringLiteral("percent"), Value(detail.percent())},
                                                  {QStringLiteral("amount"), Value(detail.amount())}});
                           return Value(std::move(list));
                         },
                         {"taxDetailsJson"}));
}

}  // namespace qd
