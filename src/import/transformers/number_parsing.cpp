/*
 * Reads a number from typed text by reducing its first numeric run to a form with at most one
 * point, which Decimal then parses.
 */
#include "import/transformers/number_parsing.h"

#include <QStringList>

#include "foundation/vx_regex.h"

namespace qd {

std::optional<Decimal> parseHumanNumber(const QString& text) {
  // Blanks go before the search, so that "1 234,5" is a single run.
  const QString compact = QString(text).remove(QLatin1Char(' ')).trimmed();
  if (compact.isEmpty()) return std::nullopt;
  const QStringList runs =
      VXRegex::regexWithPattern(QStringLiteral(R"([\+\-]?[\d\'\,\.]+)"))->allStringMatchesInString(compact);
  if (runs.isEmpty()) return std::nullopt;
  QString number =
      QString(runs.first()).remove(QLatin1Char('\'')).replace(QLatin1Char(','), QLatin1Char('.'));
  // For example, 1.234,56 has become 1.234.56 here, splits into 1, 234 and 56, and is joined again
  // as 1234.56.
  QStringList parts = number.split(QLatin1Char('.'));
  if (parts.size() >= 2) {
    const QString fraction = parts.takeLast();
    number = parts.join(QString()) + QLatin1Char('.') + fraction;
  }
  return Decimal::fromString(number);
}

}  // namespace qd
