// Dates that people and programs write in one unambiguous form: ISO 8601 dates
// ("2023-12-24"), with a time ("2023-12-24 10:30", "2023-12-24T10:30:00") and with a zone
// ("2023-12-24T10:30:00Z", "+01:00"). Surrounding white space is ignored. Local time when
// no zone is given. Numeric dates with dots or slashes are ambiguous across countries and
// are left to readers that know the user's order.
//
// Thread-safe.

#ifndef QUILLDESK_PLATFORM_KIT_HUMAN_DATE_H_
#define QUILLDESK_PLATFORM_KIT_HUMAN_DATE_H_

#include <QDateTime>
#include <QString>

namespace qd {

// The date the text states, or an invalid QDateTime for any other text.
QDateTime vxDateFromHumanString(const QString& text);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_HUMAN_DATE_H_
