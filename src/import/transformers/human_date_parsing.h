// Reading a date the user typed into a date field, in this order:
//   1. an ISO 8601 date ("2023-12-24", vxDateFromHumanString);
//   2. up to three numbers with optional separators, day first or, with `monthFirst`,
//      month first: "3.4.25", "3/4", "17" (the 17th of the current month). Two-digit years
//      fall in the window from 79 years ago to 20 years ahead; a date without year (or with
//      year 0) that lies more than a week ahead is taken as last year's. Out-of-range days
//      and months roll over (32 January is 1 February);
//   3. the multilingual date finder ("24. Dez. 2023", "March 5th, 2022").
// Each result is the start of its day. Step 2 takes a text only when the numbers are all
// it holds, so "24 Dec 2023" is read by the finder and not as the 24th of this month.
// "Now" is the Clock's.
//
// Thread-safe.

#ifndef QUILLDESK_IMPORT_TRANSFORMERS_HUMAN_DATE_PARSING_H_
#define QUILLDESK_IMPORT_TRANSFORMERS_HUMAN_DATE_PARSING_H_

#include <QDateTime>
#include <QString>

namespace qd {

enum class DateReading { DayFirst, MonthFirst };

// An invalid QDateTime when no step finds a date.
QDateTime parseHumanDate(const QString& text, DateReading reading);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_TRANSFORMERS_HUMAN_DATE_PARSING_H_
