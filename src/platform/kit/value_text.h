// Values read as text and texts read as numbers, with the forgiving rules of user input
// and display: what the value transformers and record fields use to show and read values.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_PLATFORM_KIT_VALUE_TEXT_H_
#define QUILLDESK_PLATFORM_KIT_VALUE_TEXT_H_

#include <QString>
#include <QStringView>
#include <optional>

#include "platform/kit/value.h"

namespace qd {

// The plain text form of a value: a text as it is, numbers in their plain form (a Decimal
// without exponent, "12.5"), Bool as "1" or "0", a date in ISO 8601 with milliseconds and
// its offset, a URL as its encoded text, bytes read as UTF-8. Missing, null, arrays and
// objects have none.
std::optional<QString> toString(const Value& value);

// The integer a text starts with: leading white space, an optional sign, then digits up to
// the first other character; 0 when there are none. Beyond the range of int the result is
// clamped to INT_MAX or INT_MIN.
int toInt(QStringView text);

// The truth of a value as a switch reads it: Bool and numbers (non-zero is true) as they
// are; a text is true when, after white space, an optional sign and zeros, it starts with
// "y", "t" or a digit 1 to 9 ("yes", "True", "1", "007"); anything else is false.
bool boolValue(const Value& value);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_VALUE_TEXT_H_
