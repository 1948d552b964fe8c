// The values the inspector offers for click-to-assign ("swiftParseFound"), and how the
// feature script reads single values: amount and date forms, IBANs, identifiers, boxes,
// and input it cannot read.

#include "corpus_pdf.h"
#include "feature_script.h"

#include "pdf/smart_pdf_document.h"

#include <QJsonArray>

#include <memory>

#include <gtest/gtest.h>

namespace qd::test {

namespace {

// Runs one line of markup the whole way, drawn as a PDF and read back through the inspector entry,
// so a case also fails when the words do not survive the PDF. An answer without "info" or "found"
// comes out as an empty array, the same as nothing found.
QJsonArray foundOnLine(const QString& line, bool preferMDY = false) {
  return parseFound(corpusPdf(line, PaperLayout::Letter), preferMDY)["info"].toObject()["found"].toArray();
}

// Keeps the entries of one type in the order they were found, as texts so that one list comparison
// serves every type: amounts get two decimals, strings stay as they are, and whole numbers such as
// days become their digits.
QStringList valuesOfType(const QJsonArray& found, const QString& type) {
  QStringList values;
  for (const QJsonValue& entry : found) {
    if (entry["type"].toString() != type) continue;
    const QJsonValue value = entry["value"];
    values.append(type == QLatin1String("amount") ? QString::number(value.toDouble(), 'f', 2)
                  : value.isString()              ? value.toString()
                                                  : QString::number(value.toInteger()));
  }
  return values;
}

struct AmountCase {
  const char* line;
  QStringList amounts;
};

// Besides the separators of several countries, the rows cover a trailing minus, ",-" for no cents,
// a stray space after the comma, and the letters l and O read for 1 and 0. The last two rows
// expect nothing: dates, quantities, times and percentages are not amounts.
TEST(FoundValues, ReadsTheCommonAmountForms) {
  const AmountCase cases[] = {
      {"Summe 1.234,56 €", {"1234.56"}},
      {"Total $1,234.56", {"1234.56"}},
      {"Betrag 1 234,56 EUR", {"1234.56"}},
      {"Preis CHF 1'081.00", {"1081.00"}},
      {"Gutschrift -12,50 €", {"-12.50"}},
      {"Storno 12,50- EUR", {"-12.50"}},
      {"Pauschal 120,- €", {"120.00"}},
      {"Summe 12, 50 €", {"12.50"}},
      {"Total l9,9O €", {"19.90"}},
      {"Betrag 1 OOO,OO EUR", {"1000.00"}},
      {"Preis 1.234 EUR", {"1234.00"}},
      {"Datum 12.03.2024 Menge 2,5 kg um 12:30 Uhr", {}},
      {"inkl. 19 % MwSt und 7,00 % Rabatt", {}},
  };
  for (const AmountCase& c : cases) {
    EXPECT_EQ(valuesOfType(foundOnLine(c.line), "amount"), c.amounts) << c.line;
  }
}

struct DateCase {
  const char* line;
  bool preferMDY;
  QStringList days;
};

// Days are compared as year, month and day run together, so 12 March 2024 is 20240312. The slash
// rows show preferMDY deciding an ambiguous order, and the last row holds two days that do not
// exist, since 2023 is no leap year and April has 30 days.
TEST(FoundValues, ReadsNumericAndNamedDates) {
  const DateCase cases[] = {
      {"Datum 12.03.2024", false, {"20240312"}},
      {"Date 2024-03-12", false, {"20240312"}},
      {"Date 03/12/2024", true, {"20240312"}},
      {"Date 12/03/2024", false, {"20240312"}},
      {"Date 13/03/2024", true, {"20240313"}},  // no 13th month: day first after all
      {"Datum 12.03.24", false, {"20240312"}},
      {"Stuttgart, 12. März 2024", false, {"20240312"}},
      {"Dated March 12, 2024", false, {"20240312"}},
      {"Lyon, le 12 mars 2024", false, {"20240312"}},
      {"Madrid, 12 de marzo de 2024", false, {"20240312"}},
      {"Milano, 12 marzo 2024", false, {"20240312"}},
      {"Issued 12-Mar-2024", false, {"20240312"}},
      {"Datum 29.02.2024", false, {"20240229"}},
      {"Datum 29.02.2023 und 31.04.2024", false, {}},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(valuesOfType(foundOnLine(c.line, c.preferMDY), "day"), c.days) << c.line;
  }
}

TEST(FoundValues, ReportsOnlyIbansWithValidCheckDigits) {
  EXPECT_EQ(valuesOfType(foundOnLine("IBAN DE89 3704 0044 0532 0130 00 BIC COBADEFFXXX"), "iban"),
            QStringList{"DE89370400440532013000"});
  EXPECT_EQ(valuesOfType(foundOnLine("Konto DE89370400440532013000"), "iban"), QStringList{"DE89370400440532013000"});
  // The last digit differs from the valid number above, which breaks the check digits.
  EXPECT_EQ(valuesOfType(foundOnLine("IBAN DE89 3704 0044 0532 0130 01"), "iban"), QStringList{});
  // One digit short: 21 characters where a German IBAN has 22.
  EXPECT_EQ(valuesOfType(foundOnLine("IBAN DE89 3704 0044 0532 0130 0"), "iban"), QStringList{});
}

TEST(FoundValues, FindsDocumentNumbersAfterTheirLabels) {
  EXPECT_EQ(valuesOfType(foundOnLine("Rechnungsnummer: RE-2024-0117"), "identifier"), QStringList{"RE-2024-0117"});
  EXPECT_EQ(valuesOfType(foundOnLine("Invoice No. INV-20417"), "identifier"), QStringList{"INV-20417"});
  // The date on the same line must not be taken into the number or reported as a second one.
  EXPECT_EQ(valuesOfType(foundOnLine("Rechnung Nr. 2024-0042 vom 11.01.2024"), "identifier"),
            QStringList{"2024-0042"});
}

// The overlay must sit on the value: its box lies on the word the PDF engine found.
TEST(FoundValues, BoxesCoverTheValueOnThePage) {
  // Three tabs put the amount at the fourth stop, right-aligned at 539, far away from its label.
  const QByteArray pdf = corpusPdf(QStringLiteral("Gesamtbetrag\t\t\t1.487,50 €"), PaperLayout::Letter);
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  ASSERT_TRUE(document);
  const SmartFoundDocument found = document->foundDocument(1);
  QRectF word;
  for (const SmartFoundItem& item : found.pages->at(0).items.value()) {
    // The engine is expected to give the amount as a word without the euro sign; were they joined,
    // the rectangle would stay empty and the assertion below would stop the test.
    if (item.text == QStringLiteral("1.487,50")) word = item.box->rect().value();
  }
  ASSERT_FALSE(word.isEmpty());

  const QJsonArray values = parseFound(pdf)["info"].toObject()["found"].toArray();
  ASSERT_EQ(values.size(), 1);
  const QJsonObject box = values[0]["box"].toObject();
  const QRectF overlay(box["x"].toDouble(), box["y"].toDouble(), box["w"].toDouble(), box["h"].toDouble());
  EXPECT_NEAR(overlay.left(), word.left(), 0.5);
  EXPECT_NEAR(overlay.width(), word.width(), 0.5);
  EXPECT_NEAR(overlay.top(), word.top(), 0.5);
  // Guards against a box that matches in size but was taken from the label's end of the line.
  EXPECT_GT(overlay.left(), 400);  // right-aligned at the last column, not at the label
}

TEST(FoundValues, APageWithoutValuesIsNoSuccess) {
  const QJsonObject answer = parseFound(corpusPdf(QStringLiteral("Sehr geehrte Damen und Herren"), PaperLayout::Letter));
  // The default of true makes a missing "success" fail the test instead of passing for false.
  EXPECT_FALSE(answer["success"].toBool(true));
  EXPECT_TRUE(answer["info"].toObject()["found"].toArray().isEmpty());
}

// The inputs are text that is no JSON, JSON of the wrong shape, and a document whose item text is
// a number. An exception in the script would show as an empty object, so both functions must
// return something.
TEST(FeatureScript, UnreadableInputIsNoSuccessAndNoCrash) {
  for (const char* json : {"not json", "[1, 2]", "null", "{\"pages\": [{\"items\": [{\"text\": 5}]}]}"}) {
    const QJsonObject features = parseFeaturesJson(QString::fromLatin1(json), {});
    const QJsonObject found = parseFoundJson(QString::fromLatin1(json));
    EXPECT_FALSE(features.isEmpty()) << json;  // an answer, not an exception
    EXPECT_FALSE(found.isEmpty()) << json;
    // Success is left open for the inputs that are valid JSON, but without it no values may be
    // handed out.
    if (!features["success"].toBool()) EXPECT_TRUE(features["info"].toObject().isEmpty()) << json;
  }
  EXPECT_FALSE(parseFeaturesJson(QStringLiteral("not json"), {})["success"].toBool(true));
}

TEST(FeatureScript, ADocumentWithoutValuesGetsOnlyTheLibraryCurrency) {
  // The empty first member means no tax rates, unlike a plain {} for the whole configuration,
  // which keeps the defaults of 7 and 19.
  const QJsonObject answer = parseFeaturesJson(QStringLiteral("{\"pages\":[]}"), {{}, QStringLiteral("CHF"), false});
  EXPECT_TRUE(answer["success"].toBool());
  EXPECT_EQ(answer["info"].toObject(), (QJsonObject{{"currency", "CHF"}}));
}

QJsonObject infoOf(const QString& markup, const LibraryConfig& config = {}) {
  return parseFeatures(corpusPdf(markup, PaperLayout::Letter), config)["info"].toObject();
}

// A due date and a birth date are passed over even when they are the only date, and so is a year
// as early as 1899. With two labelled dates the invoice date wins, although the delivery date
// stands first.
TEST(FeatureScript, TakesNoDateThatIsNotTheDocuments) {
  EXPECT_FALSE(infoOf(QStringLiteral("Rechnung\nFällig am 12.03.2024\nSumme\t\t\t10,00 €")).contains("date"));
  EXPECT_FALSE(infoOf(QStringLiteral("Rechnung\nGeburtsdatum 12.03.2024")).contains("date"));
  EXPECT_FALSE(infoOf(QStringLiteral("Rechnungsdatum 12.03.1899")).contains("date"));
  EXPECT_EQ(infoOf(QStringLiteral("Lieferdatum 01.03.2024\nRechnungsdatum 12.03.2024"))["date"].toInteger(), 20240312);
}

// A bare "$" follows the library when its currency is a dollar, such as CAD, and otherwise means
// USD. An amount without any sign takes the library's currency.
TEST(FeatureScript, DollarsAreTheLibrarysDollarCurrency) {
  const QString receipt = QStringLiteral("Total\t\t\t$12.00");
  EXPECT_EQ(infoOf(receipt, {{}, QStringLiteral("CAD"), false})["currency"].toString(), "CAD");
  EXPECT_EQ(infoOf(receipt, {{}, QStringLiteral("EUR"), false})["currency"].toString(), "USD");
  EXPECT_EQ(infoOf(QStringLiteral("Total\t\t\t12,00"), {{}, QStringLiteral("SEK"), false})["currency"].toString(),
            "SEK");
}

// Without a total label nothing is guessed: the largest number of a page is no gross.
TEST(FeatureScript, GuessesNoGrossWithoutATotal) {
  const QJsonObject info = infoOf(QStringLiteral("Angebot\nPosition A\t\t\t120,00 €\nPosition B\t\t\t80,00 €"));
  EXPECT_FALSE(info.contains("gross"));
  EXPECT_FALSE(info.contains("tax"));
}

// Labels as a scan misreads them: rn for m, q for g, 0 for o.
TEST(FeatureScript, ReadsMisreadTotalLabels) {
  for (const char* label : {"Gesarntbetrag", "Gesamtbetraq", "T0TAL"}) {
    // The amount is misread too: a space groups the thousands and the letter O stands for zero, so
    // "1 19O,OO" has to come out as 1190.
    EXPECT_EQ(infoOf(QString::fromUtf8(label) + QStringLiteral("\t\t\t1 19O,OO EUR"))["gross"].toDouble(), 1190.0)
        << label;
  }
}

// A tax that cannot be part of the total is left out rather than written wrong.
TEST(FeatureScript, DropsATaxLargerThanTheGross) {
  const QJsonObject info = infoOf(QStringLiteral("Summe\t\t\t10,00 €\nMwSt 19 %\t\t\t19,00 €"));
  EXPECT_EQ(info["gross"].toDouble(), 10.0);
  EXPECT_FALSE(info.contains("tax"));
}

}  // namespace

}  // namespace qd::test
