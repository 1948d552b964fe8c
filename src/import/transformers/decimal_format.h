// Decimal numbers as the interface shows them, in the user's current locale (QLocale's
// default): grouping and decimal separators and the minus sign follow it, so 1234.5 shows
// as 1,234.50 in English and as 1.234,50 in German. The text is made from the Decimal's
// own digits; no value passes through double. Rounding is half away from zero.
//
// Thread-safe.

#ifndef QUILLDESK_IMPORT_TRANSFORMERS_DECIMAL_FORMAT_H_
#define QUILLDESK_IMPORT_TRANSFORMERS_DECIMAL_FORMAT_H_

#include <QString>

#include "platform/kit/decimal.h"

namespace qd {

enum class DigitGrouping { Grouped, Plain };

// The number with exactly `places` fraction digits; "NaN" for NaN.
QString formatDecimal(const Decimal& number, int places, DigitGrouping grouping);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_TRANSFORMERS_DECIMAL_FORMAT_H_
