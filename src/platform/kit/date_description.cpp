/*
 * Prints the instant in UTC, which makes the literal "+0000" suffix true.
 */
#include "platform/kit/date_description.h"

namespace qd {

QString descriptionDate(const QDateTime& date) {
  if (!date.isValid()) return QString();
  return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

}  // namespace qd
