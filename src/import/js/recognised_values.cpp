/*
 * Reads the "info" object of a script's answer into RecognisedValues, one key at a time. Small
 * readers check the type of each value and give none for a wrong one, so a bad key costs only its
 * own value and not the rest. The caller's ZeroTax decides whether a tax of 0 is dropped as not
 * found or kept as stated, both for the total and for the lines of a list.
 */
#include "import/js/recognised_values.h"

#include "model/vx_classifier.h"
#include "platform/kit/dates.h"

#include <limits>

namespace qd {
namespace {

// The number as a Decimal; none for Bools, texts and values that are no finite number.
std::optional<Decimal> number(const Value& value) {
  if (!value.isNumber()) return std::nullopt;
  std::optional<Decimal> decimal = value.asDecimal();
  if (!decimal || decimal->isNaN()) return std::nullopt;
  return decimal;
}

std::optional<QString> text(const Value& value) {
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

std::optional<QDateTime> dayDate(const Value& value) {
  const std::optional<Decimal> day = number(value);
  // A day with a fraction, such as 20240131.5, is refused, not rounded.
  if (!day || !day->isInteger()) return std::nullopt;
  const std::optional<int64_t> days = day->toInt64();
  // dateFromDays() takes an int, so a larger number must be refused before the cast could turn it
  // into some other day.
  if (!days || *days < std::numeric_limits<int>::min() || *days > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  QDateTime date = dateFromDays(static_cast<int>(*days));
  if (!date.isValid()) return std::nullopt;
  return date;
}

// Entries that do not fit are skipped and the others kept. From [[19, 3.8], [0, 0], [7, 0]] an
// unknown zero tax keeps the first, a stated one the first two; [7, 0] is dropped either way.
std::vector<RecognisedTaxLine> taxLinesOfList(const Value& taxes, ZeroTax zeroTax) {
  std::vector<RecognisedTaxLine> lines;
  for (const Value& entry : taxes.toArray()) {
    if (!entry.isArray() || entry.size() < 2) continue;
    const std::optional<Decimal> rate = number(entry.at(0));
    const std::optional<Decimal> amount = number(entry.at(1));
    if (!rate || !amount) continue;
    const bool statedZeroRate = zeroTax == ZeroTax::stated && rate->isZero();
    if ((*rate > Decimal(0) && !amount->isZero()) || statedZeroRate) lines.push_back({*rate, *amount});
  }
  return lines;
}

}  // namespace

std::optional<RecognisedValues> recognisedValuesFromAnswer(const std::optional<Value>& answer, ZeroTax zeroTax) {
  if (!answer) return std::nullopt;
  const Value& info = (*answer)["info"];
  if (!info.isObject()) return std::nullopt;

  RecognisedValues values;
  values.content = text(info["text"]);
  if (values.content) values.senderFingerprint = VXClassifier::tokenStringForContent(*values.content);
  if (info["ocr"].isBool()) values.ocr = info["ocr"].toBool();
  values.date = dayDate(info["date"]);
  if (std::optional<Decimal> gross = number(info["gross"])) values.gross = gross->twoDigits();
  // The test is made on the rounded amount: a tax of 0.004 comes to 0.00 and, unless zero is
  // stated, leaves both the total and the lines unset.
  if (std::optional<Decimal> tax = number(info["tax"]);
      tax && (zeroTax == ZeroTax::stated || !tax->twoDigits().isZero())) {
    values.tax = tax->twoDigits();
    // The tax total comes from "tax" alone; the lines only split it.
    if (std::optional<Decimal> rate = number(info["taxRate"])) {
      // A single rate wins over the list: when "taxRate" is a number, "taxes" is not read.
      values.taxLines.push_back({*rate, *values.tax});
    } else if (info["taxes"].isArray()) {
      values.taxLines = taxLinesOfList(info["taxes"], zeroTax);
    }
  }
  values.iban = text(info["iban"]);
  values.currencyCode = text(info["currency"]);
  values.credit = info["credit"].isBool() && info["credit"].toBool();
  return values;
}

}  // namespace qd
