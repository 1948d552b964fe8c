// Amounts as plain integers, for places that can carry an integer but no decimal number
// (a found amount on a page, its archive). The integer counts millionths, so every amount
// and every exchange rate of the system (at most 6 fraction digits) converts and comes
// back unchanged.

#ifndef QUILLDESK_PLATFORM_KIT_AMOUNT_INTEGER_H_
#define QUILLDESK_PLATFORM_KIT_AMOUNT_INTEGER_H_

#include <cstdint>
#include <optional>

#include "platform/kit/decimal.h"

namespace qd {

inline constexpr int kAmountIntegerPlaces = 6;

// The amount in millionths; nullopt for NaN, for more than 6 fraction digits (which would
// not come back unchanged) and for amounts beyond about ±9.2 × 10^12.
std::optional<int64_t> amountIntegerValue(const Decimal& amount);
// The amount an integer of amountIntegerValue stands for.
Decimal decimalNumberWithAmountInteger(int64_t amountInteger);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_AMOUNT_INTEGER_H_
