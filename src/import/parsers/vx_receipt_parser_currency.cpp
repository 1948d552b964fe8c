/*
 * Finds currency mentions in a text, gives each its ISO code and remembers the code mentioned most
 * often. The symbol table feeds both steps: its keys become the search expression, and its values
 * give the code of a match. The default currency decides what a bare "$" or "¥" means. Each search
 * replaces currencyCode_, so the object carries the winner of its latest search.
 */
#include "import/parsers/vx_receipt_parser_currency.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <memory>

#include "foundation/logger.h"
#include "foundation/vx_regex.h"

namespace qd {

namespace {

// Mention in lower case to ISO 4217 code.
const QHash<QString, QString>& symbolTable() {
  // A mention added here is searched for and resolved without further changes. Keys must be in
  // lower case, because a match is lowered before it is looked up.
  static const QHash<QString, QString> table = {
      {QStringLiteral("$"), QStringLiteral("USD")},    {QStringLiteral("$a"), QStringLiteral("AUD")},
      {QStringLiteral("a$"), QStringLiteral("AUD")},   {QStringLiteral("au$"), QStringLiteral("AUD")},
      {QStringLiteral("aud"), QStringLiteral("AUD")},  {QStringLiteral("chf"), QStringLiteral("CHF")},
      {QStringLiteral("dm"), QStringLiteral("DEM")},   {QStringLiteral("eur"), QStringLiteral("EUR")},
      {QStringLiteral("euro"), QStringLiteral("EUR")}, {QStringLiteral("euros"), QStringLiteral("EUR")},
      {QStringLiteral("gbp"), QStringLiteral("GBP")},  {QStringLiteral("sfr"), QStringLiteral("CHF")},
      {QStringLiteral("us$"), QStringLiteral("USD")},  {QStringLiteral("usd"), QStringLiteral("USD")},
      {QStringLiteral("£"), QStringLiteral("GBP")},    {QStringLiteral("¥"), QStringLiteral("JPY")},
      {QStringLiteral("€"), QStringLiteral("EUR")},
  };
  return table;
}

// Currencies that "$" stands for when one of them is the default currency.
const QSet<QString>& dollarCurrencies() {
  static const QSet<QString> codes = [] {
    QSet<QString> set;
    for (const char* code :
         {"ARS", "AUD", "BBD", "BMD", "BND", "BRL", "BSD", "BZD", "CAD", "CLP", "COP", "CUC",
          "CUP", "DOP", "FJD", "GYD", "HKD", "JMD", "KID", "KYD", "LRD", "MXN", "NAD", "NIO",
          "NZD", "SBD", "SGD", "SRD", "TTD", "TVD", "TWD", "USD", "UYU", "XCD", "ZWL"}) {
      set.insert(QString::fromLatin1(code));
    }
    return set;
  }();
  return codes;
}

// Currencies that "¥" stands for when one of them is the default currency.
const QSet<QString>& yenCurrencies() {
  static const QSet<QString> codes = {QStringLiteral("JPY"), QStringLiteral("CNY"), QStringLiteral("CNH"),
                                      QStringLiteral("RMB")};
  return codes;
}

// "us$" becomes "us\$"; unescaped, the "$" would mean the end of the text instead of the
// character.
QString escapedForLiteralMatch(const QString& mention) {
  QString escaped;
  for (const QChar c : mention) {
    if (!c.isLetterOrNumber()) escaped += QLatin1Char('\\');
    escaped += c;
  }
  return escaped;
}

QString expressionPattern() {
  QStringList mentions = symbolTable().keys();
  // At one position the first alternative that fits wins: longer mentions go first, so
  // that "$A 20" is read as "$a" (AUD) and not as "$" followed by a letter.
  std::sort(mentions.begin(), mentions.end(), [](const QString& a, const QString& b) {
    // The table's keys come in no fixed order; sorting equal lengths alphabetically keeps the
    // pattern the same from run to run.
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  QStringList alternatives;
  for (const QString& mention : mentions) {
    const QString escaped = escapedForLiteralMatch(mention);
    // A single sign may touch its neighbours, as in "€20". Longer mentions must not touch a
    // letter, so "eur" is not found in "Europa", while "20EUR" matches because digits are allowed.
    // The "#" notes are part of the pattern and run to the end of their line: without the "\n"
    // after them they would swallow the lookahead and the closing bracket.
    alternatives << (mention.size() == 1
                         ? escaped
                         : QStringLiteral(
                               "(\n(?<![[:alpha:]])  # Currency should stand free\n%1                "
                               "# Here we get EUR, USD, etc.\n(?![[:alpha:]])   # Currency should stand "
                               "free\n)")
                               .arg(escaped));
  }
  return QStringLiteral("(%1)").arg(alternatives.join(QLatin1Char('|')));
}

const VXRegex& expression() {
  static const std::shared_ptr<const VXRegex> compiled = VXRegex::create(expressionPattern());
  return *compiled;
}

QString codeOfMention(const QString& mention, const QString& defaultCurrency) {
  // With "CAD" as default a bare "$" is CAD; with "EUR" it falls through to the table and is USD.
  // "us$" stays USD under either default.
  if (mention == QStringLiteral("$") && dollarCurrencies().contains(defaultCurrency)) return defaultCurrency;
  if (mention == QStringLiteral("¥") && yenCurrencies().contains(defaultCurrency)) return defaultCurrency;
  return symbolTable().value(mention);
}

}  // namespace

Value FoundCurrency::toValue() const {
  // A mention without a code keeps its key, with an explicit null as value.
  return Value{{QStringLiteral("currencyCode"), currencyCode.isNull() ? Value::null() : Value(currencyCode)}};
}

std::vector<FoundCurrency> VXReceiptParserCurrency::findInText(const QString& text, bool ocr,
                                                               const QString& defaultCurrency,
                                                               const Block& block) {
  std::vector<FoundCurrency> found;
  QHash<QString, int> counts;
  int bestCount = 0;
  QString winner;
  expression().enumerateMatchesInString(text, [&](const VXRegexMatch& match, bool&) {
    const QString mention = match.stringValue().toLower();
    if (mention.isEmpty()) return;
    // Case-insensitive matching accepts characters whose lower case is not the stored key
    // (the long s "ſ" for "s"): such a mention is listed without a code and not counted.
    QD_SOFT_ASSERT(symbolTable().contains(mention));
    const QString code = codeOfMention(mention, defaultCurrency);
    if (!code.isNull()) {
      const int count = ++counts[code];
      // Strictly greater, so on a tie the code that reached the count first stays: EUR, USD, USD,
      // EUR ends at two each and USD wins.
      if (count > bestCount) {
        bestCount = count;
        winner = code;
      }
    }
    const TextRange range{match.match().capturedStart(0), match.match().capturedLength(0)};
    // The block is called for mentions without a code as well, before the entry joins the list.
    if (block) block(text, range, code);
    found.push_back({code, range});
  });
  // Without a coded mention winner is null, which clears the result of an earlier search.
  currencyCode_ = winner;
  return found;
}

}  // namespace qd
