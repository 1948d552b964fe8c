/*
 * Converts between a document's date and its day text in JSON.
 */
#include "model/document_day_text.h"

#include "platform/kit/dates.h"

namespace qd {

QString jsonDayString(const QDateTime& date) {
  if (!date.isValid()) return QString();
  // At UTC+1, 00:30 on 5 March is still 4 March in UTC; taking the local day first keeps the 5th.
  return jsonStringFromDate(QDateTime(localDateOf(date), QTime(0, 0), Qt::UTC));
}

std::optional<QDate> dayOfJSONString(const QString& text) {
  // The whole text must parse first, so that ten good leading characters followed by rubbish are
  // not accepted.
  if (!vxDateFromJSONString(text).isValid()) return std::nullopt;
  const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
  if (!day.isValid()) return std::nullopt;
  return day;
}

}  // namespace qd
