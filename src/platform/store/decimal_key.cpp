/*
 * Turns decimals into byte strings whose plain byte order is the numeric order, and back. The
 * first byte places negatives (0) before zero (1) before positives (2); then come the exponent of
 * the leading digit, five digits wide, and the digits themselves. For negatives both are
 * complemented, since a larger magnitude must sort lower.
 */
#include "platform/store/decimal_key.h"

#include <algorithm>

namespace qd {
namespace {

constexpr int kExponentBias = 50000;
constexpr int kExponentWidth = 5;

QByteArray digitsOf(__int128 magnitude) {
  QByteArray reversed;
  do {
    reversed.append(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude > 0);
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

QByteArray complemented(QByteArray digits) {
  for (char& c : digits) c = static_cast<char>('9' - (c - '0'));
  return digits;
}

}  // namespace

std::optional<QByteArray> decimalSortKey(const Decimal& value) {
  if (value.isNaN()) return std::nullopt;
  if (value.isZero()) return QByteArray("1");
  __int128 mantissa = value.mantissa();
  int exponent = value.exponent();
  // Decimal keeps mantissas free of trailing zeros, but a key must not depend on that.
  while (mantissa % 10 == 0) {
    mantissa /= 10;
    ++exponent;
  }
  bool negative = mantissa < 0;
  QByteArray digits = digitsOf(negative ? -mantissa : mantissa);
  int leadingExponent = exponent + static_cast<int>(digits.size()) - 1;
  int biased = leadingExponent + kExponentBias;
  if (biased < 0 || biased >= 2 * kExponentBias) return std::nullopt;
  // 12.5 is 125 with exponent -1: its leading digit has exponent 1, biased 50001, which gives
  // 250001125.
  if (!negative) return "2" + QByteArray::number(biased).rightJustified(kExponentWidth, '0') + digits;
  int invertedExponent = 2 * kExponentBias - 1 - biased;
  // -12.5 gives 049998874~. The closing ~ sorts above the digits, so -12 with 87~ comes after
  // -12.5 with 874~; without it the shorter key would come first.
  return "0" + QByteArray::number(invertedExponent).rightJustified(kExponentWidth, '0') + complemented(digits) +
         "~";
}

std::optional<Decimal> decimalFromSortKey(const QByteArray& key) {
  if (key == "1") return Decimal();
  if (key.size() < 1 + kExponentWidth + 1) return std::nullopt;
  bool negative = key[0] == '0';
  if (!negative && key[0] != '2') return std::nullopt;
  bool ok = false;
  int biased = key.mid(1, kExponentWidth).toInt(&ok);
  if (!ok) return std::nullopt;
  QByteArray digits = key.mid(1 + kExponentWidth);
  if (negative) {
    if (!digits.endsWith('~')) return std::nullopt;
    digits.chop(1);
    digits = complemented(digits);
    biased = 2 * kExponentBias - 1 - biased;
  }
  if (digits.isEmpty() || digits.size() > Decimal::kMaxDigits) return std::nullopt;
  __int128 mantissa = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    mantissa = mantissa * 10 + (c - '0');
  }
  // Undoes the shift to the leading digit: 50001 with three digits gives -1.
  int exponent = biased - kExponentBias - static_cast<int>(digits.size()) + 1;
  return Decimal::fromParts(negative ? -mantissa : mantissa, exponent);
}

}  // namespace qd
