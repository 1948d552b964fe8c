// Dates printed with a Unicode date-format pattern ("yyyy-MM-dd", "ww", "qq", "EEEE") by ICU,
// which knows the week of year, the quarter and the other fields Qt's formats lack.
//
// The pattern is applied in the user's current locale (QLocale's default) and the local time
// zone. Thread-safe: each thread keeps its own formatters.

#ifndef QUILLDESK_PLATFORM_KIT_DATE_PATTERN_H_
#define QUILLDESK_PLATFORM_KIT_DATE_PATTERN_H_

#include <QDateTime>
#include <QString>

namespace qd {

// The empty text for an invalid date or a pattern ICU refuses.
QString formatDatePattern(const QDateTime& date, const QString& pattern);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_DATE_PATTERN_H_
