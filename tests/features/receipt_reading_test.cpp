// Single readings the scanned corpus depends on, drawn as text so that each shows one
// fault alone: signs OCR misreads, words it glues, counts that look like money, and taxes
// stated as zero or in tables without per cent signs.

#include <gtest/gtest.h>

#include "corpus_fields.h"
#include "corpus_pdf.h"

namespace qd::test {

namespace {

// One printed text and the values to be read from it. Expected amounts have a decimal point and no
// grouping, so a printed 1,250.00 is listed as 1250.00, and "-" marks a field for which no value
// may be found.
struct ReadingCase {
  const char* name;
  PaperLayout layout;
  const char* markup;
  const char* gross;
  const char* tax;
  const char* currency;
};

// The amounts in a case support each other. In 710.50 the 7 is a misread sign, since 8.90 + 1.60 =
// 10.50; with that sign lost and no code printed, EUR is expected. The ringgit total is 92.38 +
// 9.24 - 0.02 = 101.60, and 200.00 - 101.60 gives the change of 98.40. In the table without per
// cent signs the tax is the sum of both rows, 14.00 + 19.00 = 33.00.
TEST(ReceiptReading, ReadsWhatOcrMakesOfTheTotals) {
  const ReadingCase cases[] = {
      {"rupee sign read as per cent", PaperLayout::Receipt, "SUBTOTAL\t\t61.70\nGST 5%\t\t3.09\n* TOTAL\t\t%64.79",
       "64.79", "3.09", "INR"},
      {"rupee sign read as a digit", PaperLayout::Receipt, "SUBTOTAL\t\t8.90\nGST 18%\t\t1.60\n* TOTAL\t\t710.50",
       "10.50", "1.60", "EUR"},
      {"code glued to the label", PaperLayout::Receipt, "TOTAL INKL. MWSTCHF 185.07\nINCL. MWST 8.1%\t\t13.87",
       "185.07", "13.87", "CHF"},
      {"ringgit before the amount", PaperLayout::Receipt,
       "SUBTOTAL\t\t92.38\nSST 10%\t\t9.24\n"
       "ROUNDING ADJ\t\t-0.02\n* TOTAL\t\tRM101.60\nCASH\t\t200.00\nCHANGE\t\t98.40",
       "101.60", "9.24", "MYR"},
      {"rupees as Rs.", PaperLayout::Receipt, "* TOTAL\t\tRs. 1,250.00\nCASH\t\t1,500.00\nCHANGE\t\t250.00", "1250.00",
       "-", "INR"},
      {"a malformed amount is no total", PaperLayout::Receipt, "* TOTAL CHF\t\t1'234.,50", "-", "-", "CHF"},
      {"a count is no total", PaperLayout::Receipt, "TOTAL ITEMS = 91.00\nCASH\t\t100.00", "-", "-", "EUR"},
      {"zero tax stated", PaperLayout::Letter,
       "Nettobetrag\t\t\t949,26 €\nzzgl. 0 % MwSt.\t\t\t0,00 €\n"
       "* Gesamtbetrag\t\t\t949,26 €",
       "949.26", "0.00", "EUR"},
      {"tax table without per cent signs", PaperLayout::Letter,
       "\tBasisbetrag\tSteuersatz [%]\tSteuerbetrag\n"
       "\t200,00 €\t7\t14,00 €\n\t100,00 €\t19\t19,00 €\n* Gesamtbetrag\t\t\t333,00 €",
       "333.00", "33.00", "EUR"},
      {"code before the tax", PaperLayout::Letter,
       "Nettobetrag\t\t\tEUR 22,00\nMwSt 7 %\t\t\tEUR 1,54\n"
       "* Gesamtbetrag\t\t\tEUR 23,54",
       "23.54", "1.54", "EUR"},
  };
  for (const ReadingCase& c : cases) {
    // The markup holds euro signs, so it has to be decoded as UTF-8. The empty braces pass a
    // default configuration.
    const QJsonObject answer = parseFeatures(corpusPdf(QString::fromUtf8(c.markup), c.layout), {});
    const FieldTexts found = recognisedTexts(answer["info"].toObject());
    // EXPECT rather than ASSERT, so that a wrong total does not hide what was read for tax and
    // currency, or the cases after it.
    EXPECT_EQ(found.fields.at("gross"), c.gross) << c.name;
    EXPECT_EQ(found.fields.at("tax"), c.tax) << c.name;
    EXPECT_EQ(found.fields.at("currency"), c.currency) << c.name;
  }
}

}  // namespace

}  // namespace qd::test
