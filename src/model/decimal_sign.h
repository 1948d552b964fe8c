// The sign operations of amounts that the signed document values, the tax sums and the
// application of remote changes share. A not-a-number decimal never leaves them: it reads as
// no amount, so it cannot spread through sums.
//
// Thread-safe.

#ifndef QUILLDESK_MODEL_DECIMAL_SIGN_H_
#define QUILLDESK_MODEL_DECIMAL_SIGN_H_

#include "platform/kit/decimal.h"

#include <optional>

namespace qd {

// The amount times -1; nothing for nothing or NaN.
inline std::optional<Decimal> qyNegative(const std::optional<Decimal>& amount) {
  if (!amount || amount->isNaN()) return std::nullopt;
  return *amount * Decimal(-1);
}

// The amount as it is; nothing for nothing or NaN.
inline std::optional<Decimal> qyValue(const std::optional<Decimal>& amount) {
  if (!amount || amount->isNaN()) return std::nullopt;
  return amount;
}

}  // namespace qd

#endif  // QUILLDESK_MODEL_DECIMAL_SIGN_H_
