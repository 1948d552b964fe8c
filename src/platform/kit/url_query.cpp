/*
 * Splits a raw URL query into a map of names and values. Splitting comes before decoding, so an
 * encoded "%26" or "%3D" stays inside its name or value.
 */
#include "platform/kit/url_query.h"

#include <QByteArray>
#include <QList>

namespace qd {
namespace {

QString decoded(QStringView part) { return QString::fromUtf8(QByteArray::fromPercentEncoding(part.toUtf8())); }

}  // namespace

std::map<QString, QString> parseQuery(const QString& query) {
  QStringView rest(query);
  if (rest.startsWith(u'?')) rest = rest.mid(1);
  std::map<QString, QString> items;
  for (QStringView item : rest.split(u'&', Qt::SkipEmptyParts)) {
    // Only the first "=" separates: "a=b=c" gives "a" the value "b=c".
    const qsizetype equals = item.indexOf(u'=');
    const QString name = decoded(equals < 0 ? item : item.left(equals));
    items[name] = equals < 0 ? QString() : decoded(item.mid(equals + 1));
  }
  return items;
}

}  // namespace qd
