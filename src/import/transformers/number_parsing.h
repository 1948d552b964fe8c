// Reading numbers that people type with any separators: the last "." or "," is the
// decimal point and every earlier one a grouping mark, so 1.234,56 and 1,234.56 both read
// as 1234.56, 1'234.5 as 1234.5, and a single separator always marks decimals (1,234 is
// 1.234). Blanks are ignored; the first run of sign, digits and separators is read, so
// "-1.234,5 EUR" is -1234.5.
//
// Thread-safe.

#ifndef QUILLDESK_IMPORT_TRANSFORMERS_NUMBER_PARSING_H_
#define QUILLDESK_IMPORT_TRANSFORMERS_NUMBER_PARSING_H_

#include <QString>
#include <optional>

#include "platform/kit/decimal.h"

namespace qd {

// nullopt for a text without such a number.
std::optional<Decimal> parseHumanNumber(const QString& text);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_TRANSFORMERS_NUMBER_PARSING_H_
