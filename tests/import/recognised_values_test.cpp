/*
 * Checks how a recognition answer, given as an optional JSON value, becomes typed optional fields:
 * text, sender, date, gross, tax with its lines, bank number, currency and flags. Most tests write
 * the inner object as JSON text and go through fromInfo, which wraps it as the bridge would. Where
 * JSON text cannot express the input, such as a missing answer or a non-finite number, the value
 * is built by hand and passed straight to recognisedValuesFromAnswer. A field of the wrong type is
 * left empty and does not spoil the whole answer.
 */
#include "import/js/recognised_values.h"

#include "foundation/json.h"
#include "platform/kit/dates.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

// Expected amounts are parsed from decimal text, so no binary fraction gets into the comparison.
Decimal dec(const char* text) { return Decimal::parse(QString::fromLatin1(text)); }

// The answer as the bridge delivers it: {"info": <info>} from JSON text.
std::optional<RecognisedValues> fromInfo(const char* infoJSON, ZeroTax zeroTax = ZeroTax::unknown) {
  // Text that does not parse is reported with the JSON itself; value_or then lets the call go on
  // with an empty Value instead of reading an empty optional.
  std::optional<Value> info = parseJSON(QByteArray(infoJSON));
  EXPECT_TRUE(info) << infoJSON;
  return recognisedValuesFromAnswer(Value{{"info", info.value_or(Value())}}, zeroTax);
}

// Four inputs yield no result at all: no answer, an answer without "info", and an "info" that is a
// string or an array. An empty object does yield one, as the next test shows.
TEST(RecognisedValues, AnswerWithoutUsableInfoWritesNothing) {
  EXPECT_FALSE(recognisedValuesFromAnswer(std::nullopt));
  EXPECT_FALSE(recognisedValuesFromAnswer(Value{{"success", true}}));
  EXPECT_FALSE(recognisedValuesFromAnswer(Value{{"info", "text"}}));
  EXPECT_FALSE(recognisedValuesFromAnswer(Value{{"info", Value(ValueArray{})}}));
}

TEST(RecognisedValues, EmptyInfoClearsOcrAndLeavesTheCurrencyToTheDefault) {
  std::optional<RecognisedValues> values = fromInfo("{}");
  ASSERT_TRUE(values);
  EXPECT_FALSE(values->ocr);
  EXPECT_FALSE(values->currencyCode);
  EXPECT_FALSE(values->content || values->senderFingerprint || values->date || values->gross || values->tax ||
               values->iban);
  EXPECT_TRUE(values->taxLines.empty());
}

TEST(RecognisedValues, TaxAndItsLines) {
  const struct {
    const char* info;
    std::optional<Decimal> tax;
    std::vector<RecognisedTaxLine> lines;
    // Rows that leave this out run with ZeroTax::unknown, where a tax that rounds to 0 counts as
    // not recognised. With ZeroTax::stated the same 0 is kept, and lines with a zero amount are
    // kept if their rate is 0 too.
    ZeroTax zeroTax = ZeroTax::unknown;
  } cases[] = {
      {R"({"tax": 0, "taxRate": 19})", std::nullopt, {}},
      // No cents: nothing, also not from the rate or the list.
      {R"({"tax": 0.004, "taxRate": 19, "taxes": [[19, 7.6]]})", std::nullopt, {}},
      {R"({"tax": 19, "taxRate": 19, "taxes": [[7, 2.4]]})", dec("19"), {{dec("19"), dec("19")}}},
      {R"({"tax": 10, "taxes": [[19, 7.6], [7, 2.4], [0, 5], [16]]})", dec("10"),
       {{dec("19"), dec("7.6")}, {dec("7"), dec("2.4")}}},
      // The rate is no number: the list serves; amounts as given, not to cents.
      {R"({"tax": 3.456, "taxRate": "19", "taxes": [[19, 3.456], [-7, 1], [5, 0], ["7", 1], 7, [7, true]]})",
       dec("3.46"), {{dec("19"), dec("3.456")}}},
      // Without a usable tax the list is never read.
      {R"({"taxes": [[19, 7.6]]})", std::nullopt, {}},
      {R"({"tax": true, "taxes": [[19, 7.6]]})", std::nullopt, {}},
      {R"({"tax": -1.005})", dec("-1.01"), {}},
      // An e-invoice's 0 is a stated tax (the small-business rule, an intra-community supply).
      {R"({"tax": 0, "taxRate": 0})", dec("0"), {{dec("0"), dec("0")}}, ZeroTax::stated},
      {R"({"tax": 0.004})", dec("0"), {}, ZeroTax::stated},
      {R"({"tax": 0, "taxes": [[19, 0], [0, 0]]})", dec("0"), {{dec("0"), dec("0")}}, ZeroTax::stated},
      {R"({"tax": 19, "taxes": [[19, 19], [0, 0]]})", dec("19"), {{dec("19"), dec("19")}, {dec("0"), dec("0")}},
       ZeroTax::stated},
      {R"({"taxRate": 0})", std::nullopt, {}, ZeroTax::stated},
  };
  for (const auto& c : cases) {
    std::optional<RecognisedValues> values = fromInfo(c.info, c.zeroTax);
    ASSERT_TRUE(values) << c.info;
    EXPECT_EQ(values->tax, c.tax) << c.info;
    EXPECT_EQ(values->taxLines, c.lines) << c.info;
  }
}

TEST(RecognisedValues, ValuesOfTheRightTypeOnly) {
  // The gross 119.999 rounds to 120. The sender fingerprint is here the first two words of the
  // text in lower case.
  std::optional<RecognisedValues> values = fromInfo(
      R"({"text": "Omega Office Supply\nPark Lane 3\nTotal", "ocr": true, "date": 20240315, "gross": 119.999,
          "iban": "DE89370400440532013000", "currency": "EUR", "credit": true})");
  ASSERT_TRUE(values);
  EXPECT_EQ(values->content, "Omega Office Supply\nPark Lane 3\nTotal");
  EXPECT_EQ(values->senderFingerprint, "omega office");
  EXPECT_TRUE(values->ocr);
  EXPECT_EQ(values->date, dateFromDays(20240315));
  EXPECT_EQ(values->gross, dec("120"));
  EXPECT_EQ(values->iban, "DE89370400440532013000");
  EXPECT_EQ(values->currencyCode, "EUR");
  EXPECT_TRUE(values->credit);

  // Booleans are not numbers, numbers are not Booleans, and texts are neither.
  values = fromInfo(
      R"({"text": 5, "ocr": 1, "date": "20240315", "gross": true, "iban": 12, "currency": null, "credit": 1})");
  ASSERT_TRUE(values);
  EXPECT_FALSE(values->content || values->senderFingerprint || values->date || values->gross || values->iban ||
               values->currencyCode);
  EXPECT_FALSE(values->ocr);
  EXPECT_FALSE(values->credit);
}

// One number has a fraction, 20240230 would be 30 February, 0 names no day, and the last is far
// beyond an eight-digit date. The rest of the answer stays usable.
TEST(RecognisedValues, DateNeedsAWholeDayNumberThatNamesADay) {
  for (const char* info : {R"({"date": 19000.5})", R"({"date": 20240230})", R"({"date": 0})",
                           R"({"date": 99999999999999})"}) {
    std::optional<RecognisedValues> values = fromInfo(info);
    ASSERT_TRUE(values) << info;
    EXPECT_FALSE(values->date) << info;
  }
}

TEST(RecognisedValues, GrossZeroIsAValueAndNonFiniteNumbersAreNone) {
  std::optional<RecognisedValues> values = fromInfo(R"({"gross": 0})");
  ASSERT_TRUE(values);
  EXPECT_EQ(values->gross, Decimal(0));

  // JSON has no notation for NaN or infinity, so this answer is built from Values directly.
  values = recognisedValuesFromAnswer(Value{{"info", Value{{"gross", Value(std::nan(""))},
                                                            {"tax", Value(HUGE_VAL)}, {"taxRate", 19}}}});
  ASSERT_TRUE(values);
  EXPECT_FALSE(values->gross);
  EXPECT_FALSE(values->tax);
}

TEST(RecognisedValues, RecognisedTextKeepsTheOcrMarkOfTheConversion) {
  std::optional<RecognisedValues> values = fromInfo("{}");
  ASSERT_TRUE(values);
  // The flag is set if either side says so: the conversion's mark survives an answer without
  // "ocr", and an answer's "ocr" counts without that mark.
  EXPECT_TRUE(values->ocrFlag(true));
  EXPECT_FALSE(values->ocrFlag(false));
  values = fromInfo(R"({"ocr": true})");
  EXPECT_TRUE(values->ocrFlag(false));
}

}  // namespace
}  // namespace qd
