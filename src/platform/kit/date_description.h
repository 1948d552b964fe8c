// The description text of a point in time, as diagnostics and element descriptions show
// it: "2024-03-05 11:00:00 +0000", always in UTC so that it reads the same everywhere.

#ifndef QUILLDESK_PLATFORM_KIT_DATE_DESCRIPTION_H_
#define QUILLDESK_PLATFORM_KIT_DATE_DESCRIPTION_H_

#include <QDateTime>
#include <QString>

namespace qd {

// The empty text for an invalid date.
QString descriptionDate(const QDateTime& date);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_DATE_DESCRIPTION_H_
