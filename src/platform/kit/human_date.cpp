/*
 * Matches the trimmed text against one pattern, then builds the result from its captured fields in
 * local time, UTC or a fixed offset.
 */
#include "platform/kit/human_date.h"

#include <QRegularExpression>

namespace qd {

QDateTime vxDateFromHumanString(const QString& text) {
  static const QRegularExpression kIsoShape(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(Z|[+-]\d{2}:?\d{2})?)?$)"));
  const QRegularExpressionMatch match = kIsoShape.match(text.trimmed());
  if (!match.hasMatch()) return QDateTime();
  const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  // Groups that took no part capture empty text, which toInt() reads as 0, so a bare date means
  // midnight.
  const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
  if (!day.isValid() || !time.isValid()) return QDateTime();
  const QString zone = match.captured(7);
  if (zone.isEmpty()) return QDateTime(day, time);
  if (zone == u"Z") return QDateTime(day, time, Qt::UTC);
  const QString digits = QString(zone).remove(QLatin1Char(':'));
  // "-05:30" becomes "-0530", hence (5 * 3600 + 30 * 60) * -1 = -19800 seconds.
  const int offset =
      (digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60) * (zone[0] == u'-' ? -1 : 1);
  return QDateTime(day, time, Qt::OffsetFromUTC, offset);
}

}  // namespace qd
