#include "inspector/rates/rate_list.h"

#include <QStringList>

namespace qd {

QHash<QString, Decimal> parseRateList(const QString& text) {
  QHash<QString, Decimal> values;
  for (QStringView line : QStringView(text).split(u'\n')) {
    const qsizetype tab = line.indexOf(u'\t');
    if (tab <= 0) continue;
    const QString code = line.left(tab).trimmed().toString();
    const std::optional<Decimal> value = Decimal::fromString(line.mid(tab + 1).trimmed());
    if (code.isEmpty() || !value || value->isNaN() || value->isZero() || value->isNegative()) {
      // A later bad line does not bring back a value that an earlier line gave: the last
      // line wins, and a bad last line means the service has no usable value.
      if (!code.isEmpty()) values.remove(code);
      continue;
    }
    values.insert(code, *value);
  }
  return values;
}

bool holdsRates(const QString& text) { return !parseRateList(text).isEmpty(); }

std::optional<Decimal> rateBetween(const QString& text, const QString& from, const QString& to) {
  const QHash<QString, Decimal> values = parseRateList(text);
  const auto fromValue = values.constFind(from);
  const auto toValue = values.constFind(to);
  if (fromValue == values.constEnd() || toValue == values.constEnd()) return std::nullopt;
  return (Decimal(1) / *fromValue) * *toValue;
}

Decimal applyExchangeRate(const Decimal& rate, const Decimal& gross) { return (gross * rate).twoDigits(); }

}  // namespace qd
