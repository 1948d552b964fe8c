// The stored form of a decimal attribute: a text whose byte order is the numeric order.
//
// SQL compares and sorts these texts exactly as Decimal compares its values, so a range
// query over amounts runs in SQLite (on an index where there is one) and never sees a
// binary floating-point value; the text reads back as the exact Decimal.
//
// Layout: "1" for zero; positives "2" + the decimal exponent of the leading digit, biased,
// five digits + the significant digits; negatives "0" + the biased exponent and the
// digits each complemented to 9, then "~", which sorts after every digit, so a longer
// negative mantissa (a larger magnitude) sorts first.

#ifndef QUILLDESK_PLATFORM_STORE_DECIMAL_KEY_H_
#define QUILLDESK_PLATFORM_STORE_DECIMAL_KEY_H_

#include "platform/kit/decimal.h"

#include <QByteArray>

#include <optional>

namespace qd {

// NaN and exponents beyond ±49999 have no key (nullopt).
std::optional<QByteArray> decimalSortKey(const Decimal& value);
// Nullopt for text that is no key.
std::optional<Decimal> decimalFromSortKey(const QByteArray& key);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_DECIMAL_KEY_H_
