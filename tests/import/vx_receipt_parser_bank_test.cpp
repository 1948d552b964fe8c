/*
 * Tests validating an IBAN and finding IBANs in running text. validateIBAN is checked against
 * hand-picked spellings, against check digits recomputed here from the country list, and against
 * printed examples. findBankInfoInText is checked for the bare number it returns, the range that
 * number takes up in the text, and the candidates it passes to a callback. The recomputation
 * builds on the structures in the country list, so their lengths are checked as well.
 */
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
  // Letter case, blanks and dashes don't count, but length, structure and check digits do. The
  // last case has the 22 characters a German IBAN needs, so it must fail on its Ä and not on its
  // length.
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
    // Each run gives a count and a kind of character. B fills the letter runs and 7 the others, so
    // 7 must be allowed in every kind except UpperLetter.
    for (const IbanStructureRun& run : country.runs()) {
      const QChar sample =
          run.kind == IbanStructureRun::Kind::UpperLetter ? QLatin1Char('B') : QLatin1Char('7');
      account += QString(run.count, sample);
    }
    // The 4 are the two country letters and the two check digits. A wrong length would make the
    // hundred checks below meaningless, so the test stops here.
    ASSERT_EQ(account.size() + 4, country.length) << country.code;
    for (int check = 0; check < 100; ++check) {
      const QString iban = QString::fromLatin1(country.code) +
                           QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0')) + account;
      // The check digits that make the whole number 1 modulo 97 validate, and only they.
      const bool expected = [&] {
        // The number is rearranged: account first, then the country, then 00 where the check
        // digits go. Letters become two-digit numbers, D 13 and E 14, so DE and the zeros add
        // 131400.
        QString digits;
        for (const QChar c : account + QString::fromLatin1(country.code) + QStringLiteral("00")) {
          digits += c.isDigit() ? QString(c) : QString::number(c.unicode() - 'A' + 10);
        }
        // Reduced digit by digit because the whole number is too long for an integer type; the
        // remainder stays below 97, so no step exceeds 96 * 10 + 9 = 969.
        int remainder = 0;
        for (const QChar d : digits) remainder = (remainder * 10 + d.digitValue()) % 97;
        // Since the check places held 00, the check digits simply add to the remainder. The
        // account of DE89370400440532013000 leaves 9, and 89 + 9 = 98 is 1 modulo 97. At remainder
        // 0 both 01 and 98 fit, and both are expected to validate.
        return (check + remainder) % 97 == 1;
      }();
      EXPECT_EQ(parser.validateIBAN(iban), expected) << iban.toStdString();
    }
  }
}

TEST(VXReceiptParserBank, CountryListEntriesAreConsistent) {
  // Pins the size of the list, so adding or removing a country means changing this number too.
  EXPECT_EQ(ibanCountries().size(), 117u);
  for (const IbanCountry& country : ibanCountries()) {
    // runs() is called twice, so both calls must refer to the same storage for the iterators to
    // form one range.
    const int accountLength =
        std::accumulate(country.runs().begin(), country.runs().end(), 0,
                        [](int sum, const IbanStructureRun& run) { return sum + run.count; });
    EXPECT_EQ(accountLength + 4, country.length) << country.code;
  }
  // An unlisted code gives a null pointer, which is why DE is checked before its length is read.
  EXPECT_EQ(ibanCountryWithCode(u"US"), nullptr);
  ASSERT_NE(ibanCountryWithCode(u"DE"), nullptr);
  EXPECT_EQ(ibanCountryWithCode(u"DE")->length, 22);
}

// The example IBAN the registry publishes for each of its countries.
const char* const kRegistryExamples[] = {
      "AD1200012030200359100100", "AE070331234567890123456", "AL47212110090000000235698741", "AT611904300234573201",
      "AZ21NABZ00000000137010001944", "BA391290079401028494", "BE68539007547034", "BG80BNBG96611020345678",
      "BH67BMAG00001299123456", "BI4210000100010000332045181", "BR1800360305000010009795493C1",
      "BY13NBRB3600900000002Z00AB00", "CH9300762011623852957", "CR05015202001026284066",
      "CY17002001280000001200527600", "CZ6508000000192000145399", "DE89370400440532013000",
      "DJ2100010000000154000100186", "DK5000400440116243", "DO28BAGR00000001212453611324", "EE382200221020145685",
      "EG380019000500000000263180002", "ES9121000418450200051332", "FI2112345600000785", "FK88SC123456789012",
      "FO6264600001631634", "FR1420041010050500013M02606", "GB29NWBK60161331926819", "GE29NB0000000101904917",
      "GI75NWBK000000007099453", "GL8964710001000206", "GR1601101250000000012300695", "GT82TRAJ01020000001210029690",
      "HN88CABF00000000000250005469", "HR1210010051863000160", "HU42117730161111101800000000",
      "IE29AIBK93115212345678", "IL620108000000099999999", "IQ98NBIQ850123456789012", "IS140159260076545510730339",
      "IT60X0542811101000000123456", "JO94CBJO0010000000000131000302", "KW81CBKU0000000000001234560101",
      "KZ86125KZT5004100100", "LB62099900000001001901229114", "LC55HEMM000100010012001200023015",
      "LI21088100002324013AA", "LT121000011101001000", "LU280019400644750000", "LV80BANK0000435195001",
      "LY83002048000020100120361", "MC5811222000010123456789030", "MD24AG000225100013104168",
      "ME25505000012345678951", "MK07250120000058984", "MN121234123456789123", "MR1300020001010000123456753",
      "MT84MALT011000012345MTLCAST001S", "MU17BOMM0101101030300200000MUR", "NI45BAPR00000013000003558124",
      "NL91ABNA0417164300", "NO9386011117947", "OM810180000001299123456", "PK36SCBL0000001123456702",
      "PL61109010140000071219812874", "PS92PALS000000000400123456702", "PT50000201231234567890154",
      "QA58DOHB00001234567890ABCDEFG", "RO49AAAA1B31007593840000", "RS35260005601001611379",
      "RU0204452560040702810412345678901", "SA0380000000608010167519", "SC18SSCB11010000000000001497USD",
      "SD2129010501234001", "SE4550000000058398257466", "SI56263300012039086", "SK3112000000198742637541",
      "SM86U0322509800000000270100", "SO211000001001000100141", "ST68000100010051845310112",
      "SV62CENR00000000000000700025", "TL380080012345678910157", "TN5910006035183598478831",
      "TR330006100519786457841326", "UA213223130000026007233566001", "VA59001123000012345678",
      "VG96VPVG0000012345678901", "XK051212012345678906", "YE15CBYE0001018861234567891234",
};

// Groups of four as printed, separated by spaces, dots or dashes.
QString grouped(const QString& iban, QChar separator) {
  QStringList groups;
  // The last group may be shorter: 22 characters give five groups of four and one of two.
  for (qsizetype at = 0; at < iban.size(); at += 4) groups << iban.mid(at, 4);
  return groups.join(separator);
}

TEST(VXReceiptParserBank, EveryRegistryExampleIsValidAndFoundAsPrinted) {
  const VXReceiptParserBank parser;
  for (const char* example : kRegistryExamples) {
    const QString iban = QString::fromLatin1(example);
    EXPECT_TRUE(parser.validateIBAN(iban)) << example;
    for (const QChar separator : {QLatin1Char(' '), QLatin1Char('.'), QLatin1Char('-')}) {
      // The number is followed by a full stop, a space and letters, all of which can also occur
      // inside a printed IBAN. The search must still leave them out of the range.
      const QString text = QStringLiteral("IBAN: ") + grouped(iban, separator) + QStringLiteral(". Danke");
      const std::vector<FoundBankInfo> found = parser.findBankInfoInText(text);
      ASSERT_EQ(found.size(), 1u) << text.toStdString();
      EXPECT_EQ(found[0].iban, iban);
      EXPECT_EQ(text.mid(found[0].range.location, found[0].range.length), grouped(iban, separator));
    }
  }
}

TEST(VXReceiptParserBank, TerritoriesTakeTheFormatOfTheirCountry) {
  const VXReceiptParserBank parser;
  // The accounts match the examples of FR, GB and FI, but the check digits depend on the country
  // letters. FR is 1527 and GP 1625; the difference of 98 is 1 modulo 97, and two places further
  // left it counts 100, or 3, so FR14 becomes GP11. FI and AX differ by 485 = 5 * 97 and share 21.
  for (const char* iban : {"GP1120041010050500013M02606", "NC8420041010050500013M02606", "JE90NWBK60161331926819",
                           "AX2112345600000785"})
    EXPECT_TRUE(parser.validateIBAN(QString::fromLatin1(iban))) << iban;
}

TEST(VXReceiptParserBank, FindsGroupedIbanWithItsRange) {
  const QString text = QStringLiteral("Konto: DE89 3704 0044 0532 0130 00, bitte überweisen");
  const std::vector<FoundBankInfo> found = VXReceiptParserBank().findBankInfoInText(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].iban, QStringLiteral("DE89370400440532013000"));
  // "Konto: " takes 7 characters; the 22 of the IBAN and its 5 spaces make 27.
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
        // Compares addresses: the callback must get the caller's own string, not a copy.
        EXPECT_EQ(&searched, &text);
        EXPECT_FALSE(valid);
        EXPECT_GT(range.length, 0);
        candidates << iban;
      });
  // Candidates keep their letter case but lose their spaces. The first fails on its last digit, so
  // it appears here and not in the result.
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
