/*
 * Turns values into plain text and reads numbers and truth back out of text. Both readers walk an
 * index over the characters instead of calling a parser, so malformed input ends in 0 or false and
 * not in an error. The functions keep no state and do not call each other.
 */
#include "platform/kit/value_text.h"

#include <QLocale>
#include <algorithm>
#include <climits>

#include "platform/kit/decimal.h"

namespace qd {

std::optional<QString> toString(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Missing:
    case Value::Kind::Null:
      return std::nullopt;
    case Value::Kind::Bool:
      return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Value::Kind::Int:
      return QString::number(value.toInt());
    case Value::Kind::Double:
      // Shortest precision writes the fewest digits that read back as the same double, so 0.1
      // stays "0.1".
      return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case Value::Kind::Decimal:
      return value.asDecimal()->toString();
    case Value::Kind::String:
      return value.toString();
    case Value::Kind::Bytes:
      return QString::fromUtf8(value.toBytes());
    case Value::Kind::Url:
      return QString::fromUtf8(value.toUrl().toEncoded());
    case Value::Kind::Date:
      return value.toDate().toString(Qt::ISODateWithMs);
    case Value::Kind::Array:
    case Value::Kind::Object:
      return std::nullopt;
  }
  return std::nullopt;
}

int toInt(QStringView text) {
  qsizetype at = 0;
  while (at < text.size() && text[at].isSpace()) ++at;
  bool negative = false;
  // Takes one sign at most: "+-5" stops at the second sign and gives 0.
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  long long magnitude = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    // Capping at 2147483648 on every digit keeps the product far from overflow however long the
    // text is, and that one step beyond INT_MAX lets "-2147483648" reach INT_MIN.
    magnitude = std::min<long long>(magnitude * 10 + (text[at].unicode() - u'0'), 1LL + INT_MAX);
  }
  const long long value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool boolValue(const Value& value) {
  if (!value.isString()) return value.asBool().value_or(false);
  const QString text = value.toString();
  qsizetype at = 0;
  while (at < text.size() && text[at].isSpace()) ++at;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
  while (at < text.size() && text[at] == u'0') ++at;
  // Nothing left after the zeros: "", "-" and "000" end here.
  if (at == text.size()) return false;
  const QChar first = text[at].toLower();
  return first == u'y' || first == u't' || (first >= u'1' && first <= u'9');
}

}  // namespace qd
