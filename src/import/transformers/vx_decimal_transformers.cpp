/*
 * Shows stored decimals as locale text and reads typed text back. Going forward, a value passes
 * through storedNumber to formatDecimal; in reverse, parsedNumber turns text into a Decimal or
 * missing. The amount and percent classes wrap currency handling or scaling around these two
 * paths.
 */
#include "import/transformers/vx_decimal_transformers.h"

#include <QLocale>

#include "foundation/logger.h"
#include "import/parsers/vx_receipt_parser_currency.h"
#include "import/transformers/current_library_settings.h"
#include "import/transformers/decimal_format.h"
#include "import/transformers/number_parsing.h"
#include "platform/kit/value_text.h"

namespace qd {

namespace {

// The number a stored value holds; a value of another kind is a caller's mistake, logged
// and shown anyway where it reads as a number.
std::optional<Decimal> storedNumber(const Value& value) {
  QD_SOFT_ASSERT_MSG(value.isDecimal(), QStringLiteral("Only decimals supported"));
  return value.asDecimal();
}

// Blank text returns before the type check, so clearing a field trips no assertion. Other kinds of
// value are reported and then read from their text.
Value parsedNumber(const Value& value) {
  const std::optional<QString> text = toString(value);
  if (!text || text->trimmed().isEmpty()) return Value();
  QD_SOFT_ASSERT_MSG(value.isString(), QStringLiteral("Only strings supported"));
  const std::optional<Decimal> number = parseHumanNumber(*text);
  return number ? Value(*number) : Value();
}

}  // namespace

Value VXDecimalTransformer::transformedValue(const Value& value) const {
  // Answered before storedNumber, whose assertion would flag an empty value as the wrong kind.
  if (value.isNone()) return QString();
  const std::optional<Decimal> number = storedNumber(value);
  return number ? formatDecimal(*number, places_, DigitGrouping::Grouped) : QString();
}

Value VXDecimalTransformer::reverseTransformedValue(const Value& value) const { return parsedNumber(value); }

Value VXAmountMagicTransformer::transformedValue(const Value& value) const {
  // The qualified name is needed: a plain call would come back to this override without end.
  return VXAmountTransformer::transformedValue(value.isObject() ? value["value"] : value);
}

// Number and currency are looked for separately in the same text: "12,50 USD" gives 12.50 through
// parsedNumber and its code through the finder, which runs only once there is a number.
Value VXAmountMagicTransformer::reverseTransformedValue(const Value& value) const {
  const Value number = parsedNumber(value);
  if (number.isMissing()) return number;
  VXReceiptParserCurrency finder;
  const std::vector<FoundCurrency> found =
      finder.findInText(toString(value).value_or(QString()), false, currentLibrarySettings().currency);
  // A first mention without a known code names no currency: the amount stays bare.
  if (found.empty() || found.front().currencyCode.isNull()) return number;
  return Value{{QStringLiteral("value"), number},
               {QStringLiteral("currencyCode"), found.front().currencyCode}};
}

// Only showing is overridden; reading back is inherited and gives the bare amount without a
// currency.
Value VXAmountDefaultCurrencyTransformer::transformedValue(const Value& value) const {
  return QStringLiteral("%1 %2").arg(currentLibrarySettings().currency,
                                     VXAmountTransformer::transformedValue(value).toString());
}

Value VXPercentTransformer::transformedValue(const Value& value) const {
  if (value.isNone()) return QString();
  const std::optional<Decimal> number = storedNumber(value);
  if (!number) return QString();
  // Scaling comes before rounding, so the percentage itself keeps two decimals: 0.12345 becomes
  // 12.345 and shows as 12.35%.
  return formatDecimal(*number * Decimal(100), 2, DigitGrouping::Plain) + QLocale().percent();
}

Value VXPercentTransformer::reverseTransformedValue(const Value& value) const {
  const Value number = parsedNumber(value);
  // parsedNumber returns missing or a Decimal, so after this check asDecimal can be dereferenced.
  // "7,5 %" is read as 7.5 and stored as 0.075.
  return number.isMissing() ? number : Value(*number.asDecimal() / Decimal(100));
}

}  // namespace qd
