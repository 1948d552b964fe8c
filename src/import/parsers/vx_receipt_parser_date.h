// VXReceiptParserDate: finds calendar dates in free text. Numeric dates with dots, dashes
// or slashes, year-first dates, and dates with month names and their short forms in
// German, English, French, Spanish and Italian, with four- or two-digit years.
//
// Two-digit years are read in the century window around the current year (Clock): in
// 2024, 25 is 2025 and 26 is 1926. A date must neither follow nor be followed by a digit,
// and a day the month does not have (31.02.2023) is no date.
//
// The expressions are compiled once per process; any thread may call.

#ifndef QUILLDESK_IMPORT_PARSERS_VX_RECEIPT_PARSER_DATE_H_
#define QUILLDESK_IMPORT_PARSERS_VX_RECEIPT_PARSER_DATE_H_

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

#include "import/parsers/text_range.h"

namespace qd {

// How a slash date such as 03/04/2021 is read: day first (3 April) or month first, as in
// the USA (4 March). Dates with dots or dashes are always read day first.
enum class VXDateOrder { Normal, USA };

class VXReceiptParserDate {
 public:
  // (the text as passed in, range of the match in it, the date found).
  using Block = std::function<void(const QString& text, TextRange range, const QDateTime& date)>;

  // The dates of text in text order, each at the start of its day.
  std::vector<QDateTime> findDatesInText(const QString& text, VXDateOrder order = VXDateOrder::Normal,
                                         const Block& block = nullptr) const;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PARSERS_VX_RECEIPT_PARSER_DATE_H_
