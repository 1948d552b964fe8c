// The payment reason as banks take it: reduced to the SEPA character set, and split into the
// four lines of 35 characters that single-payment requests carry.

#ifndef QUILLDESK_INSPECTOR_PAYMENT_PAYMENT_REASON_H_
#define QUILLDESK_INSPECTOR_PAYMENT_PAYMENT_REASON_H_

#include <QString>

#include <array>
#include <optional>

namespace qd {

// Every character outside the SEPA set becomes a blank (line breaks and tabs too); none when
// only white space remains. The blanks of the result are not collapsed.
std::optional<QString> normalizeReason(const QString& text);

// Four lines of at most 35 characters from the reason's first 140: each line of the reason
// (with at least two characters that are not blank) fills the next line and its rest the ones
// after it; pieces of one character or less are dropped, and so is text past the fourth line.
std::array<QString, 4> splitReasonInto4Lines(const QString& reason);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PAYMENT_PAYMENT_REASON_H_
