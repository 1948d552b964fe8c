// Dates in the styles of the user's current locale (QLocale's default), formatted by ICU,
// which knows the medium style and the relative words ("today", "gestern") that Qt lacks.
//
// Thread-safe: each thread keeps its own formatters.

#ifndef QUILLDESK_IMPORT_TRANSFORMERS_ICU_DATE_FORMAT_H_
#define QUILLDESK_IMPORT_TRANSFORMERS_ICU_DATE_FORMAT_H_

#include <QDateTime>
#include <QString>

namespace qd {

enum class IcuDateStyle {
  MediumRelative,    // "Today" (by the Clock), "Mar 5, 2022"
  Short,             // "3/5/22"
  FullDateLongTime,  // "Saturday, March 5, 2022 at 12:00:00 AM GMT+1"
};

// The empty text for an invalid date or when ICU has no formatter for the locale.
QString formatDate(const QDateTime& date, IcuDateStyle style);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_TRANSFORMERS_ICU_DATE_FORMAT_H_
