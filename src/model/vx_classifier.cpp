/*
 * Reduces the text of a document to a short string that can be compared between documents. Each
 * line is cleaned, headings are passed over, and the first surviving lines are gathered into one
 * token, which is then normalised and cut to length. The methods work on copies of the text; the
 * patterns and the heading list are static locals, built on first use.
 */
#include "model/vx_classifier.h"

#include "model/document_schema.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace qd {
namespace {

// Every run of characters that are neither ASCII letters nor white space; letters outside
// ASCII go too, so "Müller" becomes "mller" as the stored fingerprints have it. White space
// is Unicode's, so a no-break space still parts two words.
const QRegularExpression& nonLetters() {
  // Case is ignored so that capitals survive: the line is lowered only after this removal.
  static const QRegularExpression expression(QStringLiteral("[^a-z\\s]+"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption |
                                                 QRegularExpression::UseUnicodePropertiesOption);
  return expression;
}

const QRegularExpression& whiteSpaceRuns() {
  static const QRegularExpression expression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
  return expression;
}

QString cleanedLine(QString line) {
  // Removed characters leave no gap: "Muster-Bau GmbH & Co. 12" ends up as "musterbau gmbh", the
  // two-letter "co" being dropped below.
  line.remove(nonLetters());
  line = line.trimmed().replace(whiteSpaceRuns(), QStringLiteral(" ")).toLower();
  QStringList kept;
  for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (word.size() >= 3) kept.append(word);
  }
  return kept.join(QLatin1Char(' '));
}

bool isDocumentHeading(const QString& line) {
  static const std::array<QString, 4> kHeadings{QStringLiteral("rechnung"), QStringLiteral("invoice"),
                                                QStringLiteral("order"), QStringLiteral("bestelln")};
  // A prefix test, so a line beginning with "rechnungsnummer" is passed over too.
  return std::any_of(kHeadings.begin(), kHeadings.end(), [&](const QString& heading) { return line.startsWith(heading); });
}

}  // namespace

QStringList VXClassifier::tokensForContent(const QString& content) {
  QString text = content;
  // A "\r\n" becomes two line ends; the empty line between them is skipped below.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QString collected;
  int keptLines = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString cleaned = cleanedLine(line);
    if (cleaned.isEmpty() || isDocumentHeading(cleaned)) continue;
    collected += cleaned;
    if (++keptLines == 2) break;
    collected += QLatin1Char(' ');
  }
  if (keptLines == 0) return {};
  return {collected};
}

QString VXClassifier::tokenStringForContent(const QString& content) {
  QStringList tokens;
  for (const QString& token : tokensForContent(content)) {
    tokens.append(token.toLower().replace(whiteSpaceRuns(), QStringLiteral(" ")));
  }
  tokens.removeDuplicates();
  std::sort(tokens.begin(), tokens.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  const QString joined = tokens.join(QLatin1Char(' '));
  // The length is tested before the cut, and blanks count: "muster gmbh hauptstrasse" gives
  // "muster gmbh " with its blank.
  return joined.size() >= 9 ? joined.left(12) : QString();
}

QString VXClassifier::tokenStringForPosition(const DocumentSchema& document) {
  return tokenStringForContent(document.text(QStringLiteral("content")).value_or(QString()));
}

}  // namespace qd
