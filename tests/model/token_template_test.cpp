// Templates rendered for documents and dictionaries, as one line of text and as a relative
// file path.

#include "model/record_lookup.h"
#include "model/tokens/ledra_data.h"
#include "model/tokens/standard_tokens.h"
#include "model/tokens/value_key_path_source.h"
#include "platform/kit/dates.h"
#include "token_template_fixture.h"

namespace qd {
namespace {

TEST_F(TokenTemplateTest, NothingToRenderGivesNothing) {
  // The recorder is created before the first call, so the final count covers the five renderings
  // together: exactly one of them logs the error.
  LogRecorder log;
  EXPECT_EQ(stringForObject(*document_, std::optional<QString>()), std::nullopt);
  EXPECT_EQ(stringForObject(*document_, std::optional<QString>(QString())), std::nullopt);
  EXPECT_EQ(stringForObject(*document_, std::optional<QString>(QStringLiteral("bm90IGFuIGFyY2hpdmU"))), std::nullopt);
  EXPECT_EQ(stringForObject(*document_, Template{}), std::nullopt);
  // This text holds a lone token instead of a template. The title is filled in before it is
  // rendered, so an empty title cannot be the reason for the missing result.
  const QString singleToken = qyLedraDataSerialize(LedraData(makeStandardToken(QStringLiteral("Title"))));
  document_->setValue("title", Value("Invoice"));
  EXPECT_EQ(stringForObject(*document_, std::optional(singleToken)), std::nullopt);
  EXPECT_EQ(log.count(kLogError, "holds no template"), 1);
}

TEST_F(TokenTemplateTest, LiteralsStayWhenTokensPrintNothing) {
  EXPECT_EQ(stringForObject(*document_, Template{QStringLiteral("-")}), "-");
  // Neither a contact nor a title is set, so both tokens print nothing. The dash alone still
  // counts as a result, unlike an empty template, which gives nullopt.
  EXPECT_EQ(stringForObject(*document_, Template{token("Contact"), QStringLiteral("-"), token("Title")}), "-");
}

TEST_F(TokenTemplateTest, WhiteSpaceCollapsesInValuesAndLiterals) {
  document_->setValue("title", Value("Two   words\t\n"));
  // Joined, the parts read "  Two   words\t\n !  ". The tab and newline that end the value and the
  // space that starts the literal become one space, so collapsing has to work across the joins as
  // well as inside each part. The ends are trimmed.
  EXPECT_EQ(stringForObject(*document_, Template{QStringLiteral("  "), token("Title"), QStringLiteral(" !  ")}),
            "Two words !");
}

TEST_F(TokenTemplateTest, DatesOfADocument) {
  const Template iso{token("Date", "iso")};
  EXPECT_EQ(stringForObject(*document_, iso), std::nullopt);
  document_->setValue("date", Value(dateWithYear(2024, 5, 17)));
  EXPECT_EQ(stringForObject(*document_, iso), "2024-05-17");
  // May lies in the second quarter, printed with two digits as "02"; 17 May 2024 falls in week 20.
  EXPECT_EQ(stringForObject(*document_, Template{token("Date", "quarter")}), "02");
  EXPECT_EQ(stringForObject(*document_, Template{token("Date", "week")}), "20");
  document_->setValue("paymentDate", Value(dateWithYear(2024, 6, 3)));
  // 3 June 2024 is a Monday. The English name fits the en_US default locale that the fixture sets.
  EXPECT_EQ(stringForObject(*document_, Template{token("Payment Date", "weekday")}), "Monday");
}

TEST_F(TokenTemplateTest, ContactCategoryAndTagsByTheirTitles) {
  auto contact = insertRecord<ContactSchema>(std::nullopt, QStringLiteral("ACME"), moc());
  document_->setValue("contact", Value(contact->uid()));
  setCategory(QStringLiteral("Travel"));
  insertRecord<TagSchema>(QStringLiteral("t1"), QStringLiteral("b"), moc());
  insertRecord<TagSchema>(QStringLiteral("t2"), QStringLiteral("A"), moc());
  // The document refers to tags by uid. The result "A b" puts t2 before t1, so the order follows
  // the titles and not the uids or the order of insertion.
  document_->setValue("tagsJson", QByteArray(R"({"t1":true,"t2":true})"));
  // The token is decoded from Base64 JSON without its padding. Its key "sender.title" leads to the
  // title of the record stored under "contact"; its own title "From" does not show up in the
  // output.
  const std::optional<LedraData> sender =
      qyLedraDataUnserialize(QString::fromLatin1(QByteArray(R"({"class":"VXToken","key":"sender.title","title":"From"})")
                                                     .toBase64(QByteArray::OmitTrailingEquals)));
  ASSERT_TRUE(sender);
  EXPECT_EQ(stringForObject(*document_, Template{std::get<TokenPtr>(*sender), QStringLiteral(" "), token("Category"),
                                                 QStringLiteral(" "), token("Tags")}),
            "ACME Travel A b");
}

TEST_F(TokenTemplateTest, AmountsInTheLibraryCurrencyOrTheDocumentsOwn) {
  document_->setValue("gross", Value(Decimal::parse(u"1190.5")));
  document_->setValue("currencyCode", Value("EUR"));
  // The document's currency is also the library's, so both forms print 1190.5 as "1,190.50", with
  // the grouping and decimal signs of en_US.
  EXPECT_EQ(stringForObject(*document_, Template{token("Amount")}), "1,190.50");
  EXPECT_EQ(stringForObject(*document_, Template{token("Amount", "original"), QStringLiteral(" "), token("Currency")}),
            "1,190.50 EUR");
  // The gross value stays set, so it is the changed type alone that makes both amounts vanish.
  document_->setValue("doctype", Value("some-type"));
  EXPECT_EQ(stringForObject(*document_, Template{token("Amount")}), std::nullopt) << "a plain document";
  EXPECT_EQ(stringForObject(*document_, Template{token("Amount", "original")}), std::nullopt);
}

TEST_F(TokenTemplateTest, ValuesCannotMakeFoldersInAFilePath) {
  setCategory(QStringLiteral("A/B"));
  document_->setValue("title", Value("x"));
  const Template folders{token("Category"), QStringLiteral("/"), token("Title")};
  // The slash inside the category becomes a dash, while the literal slash of the template stays a
  // folder separator.
  EXPECT_EQ(filePathForObject(*document_, folders), "A-B/x");
  EXPECT_EQ(stringForObject(*document_, folders), "A/B/x");
  document_->setValue("title", Value("a:b*c?\"<d>|e\\f"));
  // Each forbidden character gets its own dash and runs are not merged: the three signs before "d"
  // give three dashes, the two after it give two.
  EXPECT_EQ(filePathForObject(*document_, Template{token("Title")}), "a-b-c---d--e-f");
}

TEST_F(TokenTemplateTest, ReferenceTemplatesRenderForADictionary) {
  const ValueKeyPathSource record(
      Value({{"counter", Value(int64_t{42})}, {"today", Value(dateWithYear(2026, 1, 2))}}));
  // Going through the serialized text also tests that literals, tokens and their options survive
  // the round trip.
  const QString text = serializeTemplate(
      {QStringLiteral("RE-"), token("Current Date", "year"), QStringLiteral("-"), token("Counter", "4")});
  // The year comes from "today" in the dictionary, which keeps the result independent of the
  // clock. Option "4" pads the counter 42 to "0042".
  EXPECT_EQ(stringForObject(record, std::optional(text)), "RE-2026-0042");
}

}  // namespace
}  // namespace qd
