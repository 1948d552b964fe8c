#include "import/parsers/vx_receipt_parser_bank.h"

#include <gtest/gtest.h>

#include <numeric>

#include "import/parsers/iban_countries.h"

namespace qd {
namespace {

struct IbanCase {
  const char* text;
  bool valid;
};

TEST(VXReceiptParserBank, ValidatesInEverySpacingCaseAndPunctuation) {
  const IbanCase cases[] = {
      {"DE89 3704 0044 0532 0130 00", true},
      {"DE89370400440532013000", true},
      {"de89 3704 0044 0532 0130 00", true},
      {"dE89370400 44053201 3000", true},
      {"  DE89 37040044 0532013000\n", true},
      {"DE89-3704-0044-0532-0130-00", true},
      {"DE89 3704 0044 0532 0130 01", false},   // last digit changed
      {"DE89 3704 0044 0532 0130 0", false},    // 21 characters
      {"DE89 3704 0044 0532 0130 000", false},  // 23 characters
      {"GB82 WEST 1234 5698 7654 32", true},
      {"GB82 1234 1234 5698 7654 32", false},  // bank code must be letters
      {"FR14 2004 1010 0505 0001 3M02 606", true},
      {"NL91 ABNA 0417 1643 00", true},
      {"CH93 0076 2011 6238 5295 7", true},
      {"BE68 5390 0754 7034", true},
      {"NO93 8601 1117 947", true},
      {"US64 SVBK US6S 3300 9673 8637", false},  // no IBAN country
      {"", false},
      {"DE", false},
      {"DE8937040044053201300Ä", false},
  };
  const VXReceiptParserBank parser;
  for (const IbanCase& c : cases) {
    EXPECT_EQ(parser.validateIBAN(QString::fromUtf8(c.text)), c.valid) << c.text;
  }
}

TEST(VXReceiptParserBank, CheckDigitsAreComputedForEveryCountry) {
  // An account part made only of the characters its structure allows, with the check
  // digits computed for it: every country of the list must accept its own example.
  const VXReceiptParserBank parser;
  for (const IbanCountry& country : ibanCountries()) {
    QString account;
    for (const IbanStructureRun& run : country.runs()) {
      const QChar sample =
          run.kind == IbanStructureRun::Kind::UpperLetter ? QLatin1Char('B') : QLatin1Char('7');
      account += QString(run.count, sample);
    }
    ASSERT_EQ(account.size() + 4, country.length) << country.code;
    for (int check = 0; check < 100; ++check) {
      const QString iban = QString::fromLatin1(country.code) +
                           QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0')) + account;
      // The check digits that make the whole number 1 modulo 97 validate, and only they.
      const bool expected = [&] {
        QString digits;
        for (const QChar c : account + QString::fromLatin1(country.code) + QStringLiteral("00")) {
          digits += c.isDigit() ? QString(c) : QString::number(c.unicode() - 'A' + 10);
        }
        int remainder = 0;
        for (const QChar d : digits) remainder = (remainder * 10 + d.digitValue()) % 97;
        return (check + remainder) % 97 == 1;
      }();
      EXPECT_EQ(parser.validateIBAN(iban), expected) << iban.toStdString();
    }
  }
}

TEST(VXReceiptParserBank, CountryListHasEightyFourConsistentEntries) {
  EXPECT_EQ(ibanCountries().size(), 84u);
  for (const IbanCountry& country : ibanCountries()) {
    const int accountLength =
        std::accumulate(country.runs().begin(), country.runs().end(), 0,
                        [](int sum, const IbanStructureRun& run) { return sum + run.count; });
    EXPECT_EQ(accountLength + 4, country.length) << country.code;
  }
  EXPECT_EQ(ibanCountryWithCode(u"US"), nullptr);
  ASSERT_NE(ibanCountryWithCode(u"DE"), nullptr);
  EXPECT_EQ(ibanCountryWithCode(u"DE")->length, 22);
}

TEST(VXReceiptParserBank, FindsGroupedIbanWithItsRange) {
  const QString text = QStringLiteral("Konto: DE89 3704 0044 0532 0130 00, bitte überweisen");
  const std::vector<FoundBankInfo> found = VXReceiptParserBank().findBankInfoInText(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].iban, QStringLiteral("DE89370400440532013000"));
  EXPECT_EQ(found[0].range, (TextRange{7, 27}));
  EXPECT_EQ(text.mid(found[0].range.location, found[0].range.length),
            QStringLiteral("DE89 3704 0044 0532 0130 00"));
  const Value entry = found[0].toValue();
  EXPECT_EQ(entry["range"].toString(), QStringLiteral("{7, 27}"));
  EXPECT_EQ(entry["valid"], Value(1));
  EXPECT_EQ(entry["account"].toString(), QString());
}

TEST(VXReceiptParserBank, InvalidCandidatesReachTheBlockButNotTheResult) {
  const QString text = QStringLiteral(
      "alt: de89370400440532013001 neu: GB82WEST12345698765432 und CH93 0076 2011 6238 5295 7");
  QStringList candidates;
  const std::vector<FoundBankInfo> found = VXReceiptParserBank().findBankInfoInText(
      text, [&](const QString& searched, TextRange range, const QString& iban, bool valid, const QString&,
                const QString&) {
        EXPECT_EQ(&searched, &text);
        EXPECT_FALSE(valid);
        EXPECT_GT(range.length, 0);
        candidates << iban;
      });
  EXPECT_EQ(candidates,
            (QStringList{QStringLiteral("de89370400440532013001"), QStringLiteral("GB82WEST12345698765432"),
                         QStringLiteral("CH9300762011623852957")}));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].iban, QStringLiteral("GB82WEST12345698765432"));
  EXPECT_EQ(found[1].iban, QStringLiteral("CH9300762011623852957"));
}

TEST(VXReceiptParserBank, TextWithoutIbanGivesNothing) {
  EXPECT_TRUE(VXReceiptParserBank()
                  .findBankInfoInText(QStringLiteral("Rechnung 2023-12-24, Betrag 12,50 €"))
                  .empty());
  EXPECT_TRUE(VXReceiptParserBank().findBankInfoInText(QString()).empty());
}

}  // namespace
}  // namespace qd
