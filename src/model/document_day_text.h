// The day text of outward document JSON. A document's date is a calendar day, not an
// instant: the text carries that day as midnight UTC, and a reader takes the day from the
// text's own date part, so a file keeps its days whatever the zones of writer and reader.
//
// Pure functions of their arguments and the local time zone; thread-safe.

#ifndef QUILLDESK_MODEL_DOCUMENT_DAY_TEXT_H_
#define QUILLDESK_MODEL_DOCUMENT_DAY_TEXT_H_

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace qd {

// "yyyy-MM-ddT00:00:00.000Z" of the local calendar day the date falls on; empty for an
// invalid date.
QString jsonDayString(const QDateTime& date);
// The calendar day written in a date text of outward JSON (the forms vxDateFromJSONString
// reads), as written, without turning it into another zone; nothing for any other text.
std::optional<QDate> dayOfJSONString(const QString& text);

}  // namespace qd

#endif  // QUILLDESK_MODEL_DOCUMENT_DAY_TEXT_H_
