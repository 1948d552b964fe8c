/*
 * Maps a domain word, or the first character of the value, to the one attribute it searches, and
 * falls back to the default list. The length of the returned list steers the base class: one name
 * makes it match beginnings, several make it match anywhere, none makes it drop the text.
 * Comparisons here are case-sensitive and rely on the base class passing the domain in lower case.
 */
#include "window/search/vx_data_search_predicate.h"

#include <algorithm>

namespace qd {

const QStringList& VXDataSearchPredicate::defaultAttributeNames() {
  static const QStringList names = {QStringLiteral("content"),         QStringLiteral("notes"),
                                    QStringLiteral("title"),           QStringLiteral("name"),
                                    QStringLiteral("currencyCode"),    QStringLiteral("qyCategoryTitle"),
                                    QStringLiteral("qyContactTitle"),  QStringLiteral("qyTagsAsCommaSeparatedString")};
  return names;
}

QStringList VXDataSearchPredicate::attributeNamesForDomain(const std::optional<QString>& givenDomain, QString& value) {
  QString domain;
  if (givenDomain) {
    domain = *givenDomain;
  } else {
    // A prefix names the domain only where the token gave none: "contact:#x" searches "#x".
    static const std::pair<QChar, const char*> kPrefixes[] = {
        {QLatin1Char('#'), "tag"}, {QLatin1Char('@'), "contact"}, {QLatin1Char('$'), "category"}};
    const auto prefix = std::find_if(std::begin(kPrefixes), std::end(kPrefixes),
                                     [&](const auto& p) { return value.startsWith(p.first); });
    if (prefix == std::end(kPrefixes)) return defaultAttributeNames();
    domain = QLatin1String(prefix->second);
    // The caller's value is shortened in place: "@smith" goes on as "smith".
    value.remove(0, 1);
  }
  // Two letters are needed to tell "ca" from "co", so "c:" alone names no domain.
  if (domain.startsWith(QLatin1String("ca"))) return {QStringLiteral("qyCategoryTitle")};
  if (domain.startsWith(QLatin1Char('p')) || domain.startsWith(QLatin1String("co")))
    return {QStringLiteral("qyContactTitle")};
  if (domain.startsWith(QLatin1Char('t'))) return {QStringLiteral("qyTagsAsCommaSeparatedString")};
  return {};
}

std::optional<Predicate> VXDataSearchPredicate::predicateForOption(const QString&) { return std::nullopt; }

}  // namespace qd
