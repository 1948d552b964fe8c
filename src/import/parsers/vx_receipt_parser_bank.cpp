#include "import/parsers/vx_receipt_parser_bank.h"

#include <QStringList>

#include "foundation/vx_regex.h"
#include "import/parsers/iban_countries.h"

namespace qd {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isAsciiUpper(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

// Letters and digits only, upper case: the electronic form of an IBAN.
QString electronicFormat(const QString& text) {
  QString format;
  format.reserve(text.size());
  for (const QChar c : text) {
    if (isAsciiDigit(c) || isAsciiUpper(c)) {
      format += c;
    } else if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
      format += QChar(c.unicode() - 'a' + 'A');
    }
  }
  return format;
}

bool fitsStructure(QStringView account, const IbanCountry& country) {
  qsizetype at = 0;
  for (const IbanStructureRun& run : country.runs()) {
    for (int i = 0; i < run.count; ++i, ++at) {
      if (at >= account.size()) return false;
      const QChar c = account[at];
      const bool fits = run.kind == IbanStructureRun::Kind::Digit ? isAsciiDigit(c)
                        : run.kind == IbanStructureRun::Kind::UpperLetter
                            ? isAsciiUpper(c)
                            : isAsciiDigit(c) || isAsciiUpper(c);
      if (!fits) return false;
    }
  }
  return at == account.size();
}

// ISO 7064 MOD 97-10 over the IBAN with its first four characters moved to the end and
// every letter read as its two-digit number (A = 10 ... Z = 35), digit by digit so that
// no big number is needed.
int mod97(const QString& iban) {
  const QString rearranged = iban.mid(4) + iban.left(4);
  int remainder = 0;
  for (const QChar c : rearranged) {
    if (isAsciiDigit(c)) {
      remainder = (remainder * 10 + (c.unicode() - '0')) % 97;
    } else {
      remainder = (remainder * 100 + (c.unicode() - 'A' + 10)) % 97;
    }
  }
  return remainder;
}

QString searchPattern() {
  QStringList alternatives;
  for (const IbanCountry& country : ibanCountries()) {
    QStringList elements{QString(QLatin1Char(country.code[0])), QString(QLatin1Char(country.code[1])),
                         QStringLiteral("\\d"), QStringLiteral("\\d")};
    for (const IbanStructureRun& run : country.runs()) {
      const QString characterClass = run.kind == IbanStructureRun::Kind::Digit ? QStringLiteral("[0-9]")
                                     : run.kind == IbanStructureRun::Kind::UpperLetter
                                         ? QStringLiteral("[A-Z]")
                                         : QStringLiteral("[0-9A-Za-z]");
      for (int i = 0; i < run.count; ++i) elements << characterClass;
    }
    alternatives << QLatin1Char('(') + elements.join(QLatin1Char('_')) + QLatin1Char(')');
  }
  // White space, or none, may stand between any two characters of a written IBAN.
  return alternatives.join(QLatin1Char('|')).replace(QLatin1Char('_'), QStringLiteral("\\s*"));
}

const VXRegex& searchExpression() {
  static const std::shared_ptr<const VXRegex> expression = VXRegex::create(searchPattern());
  return *expression;
}

bool isSeparator(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('-'); }

// The text with each dot or dash between two letters or digits read as a space: the groups
// some banks print ("DE89-3704-...", "DE89.3704....") then match as spaced ones do, at the
// same places. A separator in the expression itself would make it too large to compile.
QString withGroupSeparatorsAsSpaces(const QString& text) {
  QString searchable = text;
  for (qsizetype i = 1; i + 1 < text.size(); ++i) {
    if (isSeparator(text[i]) && text[i - 1].isLetterOrNumber() && text[i + 1].isLetterOrNumber())
      searchable[i] = QLatin1Char(' ');
  }
  return searchable;
}

QString withoutSeparators(const QString& text) {
  QString stripped;
  stripped.reserve(text.size());
  for (const QChar c : text) {
    if (!c.isSpace() && !isSeparator(c)) stripped += c;
  }
  return stripped;
}

}  // namespace

Value FoundBankInfo::toValue() const {
  return Value{{QStringLiteral("iban"), iban},
               {QStringLiteral("account"), account},
               {QStringLiteral("bnc"), bnc},
               {QStringLiteral("valid"), valid ? 1 : 0},
               {QStringLiteral("range"), range.toString()}};
}

bool VXReceiptParserBank::validateIBAN(const QString& text) const {
  const QString iban = electronicFormat(text);
  const IbanCountry* country = ibanCountryWithCode(QStringView(iban).left(2));
  if (!country || iban.size() != country->length) return false;
  return fitsStructure(QStringView(iban).mid(4), *country) && mod97(iban) == 1;
}

std::vector<FoundBankInfo> VXReceiptParserBank::findBankInfoInText(const QString& text,
                                                                   const Block& block) const {
  std::vector<FoundBankInfo> found;
  const QString searchable = withGroupSeparatorsAsSpaces(text);
  searchExpression().enumerateMatchesInString(searchable, [&](const VXRegexMatch& match, bool&) {
    const TextRange range{match.match().capturedStart(0), match.match().capturedLength(0)};
    const QString candidate = withoutSeparators(text.mid(range.location, range.length));
    if (block) block(text, range, candidate, false, QString(), QString());
    if (validateIBAN(candidate)) found.push_back({candidate, QString(), QString(), true, range});
  });
  return found;
}

}  // namespace qd
