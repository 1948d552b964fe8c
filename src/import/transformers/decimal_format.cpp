/*
 * Rounds the decimal to a plain digit string first, then rebuilds that string with the locale's
 * signs and separators.
 */
#include "import/transformers/decimal_format.h"

#include <QLocale>

namespace qd {

QString formatDecimal(const Decimal& number, int places, DigitGrouping grouping) {
  if (number.isNaN()) return QStringLiteral("NaN");
  const QLocale locale;
  QString digits = number.toFixed(places);
  const bool negative = digits.startsWith(QLatin1Char('-'));
  // The sign comes off first, so that it does not count as a digit when groups are placed.
  if (negative) digits.remove(0, 1);
  const qsizetype point = digits.indexOf(QLatin1Char('.'));
  const QString integerPart = point < 0 ? digits : digits.left(point);
  QString text;
  for (qsizetype i = 0; i < integerPart.size(); ++i) {
    // A separator goes in wherever a multiple of three digits remains: 1234567 gets one before
    // index 1 and index 4.
    if (grouping == DigitGrouping::Grouped && i > 0 && (integerPart.size() - i) % 3 == 0) {
      text += locale.groupSeparator();
    }
    text += integerPart[i];
  }
  if (point >= 0) text += locale.decimalPoint() + digits.mid(point + 1);
  return negative ? locale.negativeSign() + text : text;
}

}  // namespace qd
