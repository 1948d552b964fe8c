/*
 * Converts decimals to millionths and back by shifting the exponent by six: 12.34, as 1234 ×
 * 10^-2, becomes 1234 × 10^4 = 12340000.
 */
#include "platform/kit/amount_integer.h"

namespace qd {

std::optional<int64_t> amountIntegerValue(const Decimal& amount) {
  if (amount.isNaN() || amount.exponent() < -kAmountIntegerPlaces) return std::nullopt;
  return Decimal::fromParts(amount.mantissa(), amount.exponent() + kAmountIntegerPlaces).toInt64();
}

Decimal decimalNumberWithAmountInteger(int64_t amountInteger) {
  return Decimal::fromParts(amountInteger, -kAmountIntegerPlaces);
}

}  // namespace qd
