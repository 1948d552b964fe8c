// Filling a fresh document from a document JSON object: the forms each member accepts,
// the related records found or made, and a duplicate through the writer and the reader.

#include "model_fixture.h"

#include "foundation/json.h"
#include "model/document_display_values.h"
#include "model/document_tags.h"
#include "model/record_lookup.h"
#include "model/tax_details.h"
#include "model/vx_classifier.h"
#include "platform/kit/dates.h"

namespace qd {
namespace {

// The optional is dereferenced at once, so the text must be one that Decimal::fromString accepts.
Decimal decimal(const char* text) { return *Decimal::fromString(QString::fromLatin1(text)); }

// A text that does not parse is recorded as a failure with the parser's message, and the test goes
// on with an empty value. EXPECT is used because ASSERT cannot return from a function that has a
// result.
Value json(const char* text) {
  JSONParseError error;
  const std::optional<Value> value = parseJSON(QByteArray(text), &error);
  EXPECT_TRUE(value) << error.message.toStdString() << " in " << text;
  return value.value_or(Value());
}

class DocumentJSONImportTest : public ModelTest {
 protected:
  // A test may have fixed the clock through Clock::setNowForTesting; the reset keeps that time out
  // of the tests that follow.
  void TearDown() override {
    Clock::resetForTesting();
    ModelTest::TearDown();
  }
  // Drops the list of left-out members that fromJSONObject returns. Tests that check this list
  // call fromJSONObject themselves.
  std::shared_ptr<DocumentSchema> imported(const Value& object) {
    auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    document->fromJSONObject(object);
    return document;
  }
  // Passes no uid, so callers read the record's own through uid(). Tests that need the record
  // stored call qySaveAndHandleError afterwards.
  template <class T>
  std::shared_ptr<T> record(const QString& title) {
    return insertRecord<T>(std::nullopt, title, moc());
  }
  // Sorted, so that comparisons do not depend on the order in which the tags come back.
  QStringList tagTitles(const DocumentSchema& document) {
    QStringList titles;
    for (const auto& tag : qyTags(document)) titles << tag->title();
    titles.sort();
    return titles;
  }
};

// 1.0 counts as the number one, while 2 and the text "true" do not count as true. A refused or
// missing flag is stored as false and not left unset, which matters for credit, where unset and
// false give different signs.
TEST_F(DocumentJSONImportTest, FlagsTakeBooleansAndTheNumbersOneAndZeroOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"{}", false},
      {R"({"isConfirmed": true})", true},
      {R"({"isConfirmed": 1})", true},
      {R"({"isConfirmed": 1.0})", true},
      {R"({"isConfirmed": 0})", false},
      {R"({"isConfirmed": 2})", false},
      {R"({"isConfirmed": "true"})", false},
      {R"({"isConfirmed": null})", false},
  };
  for (const auto& [text, confirmed] : cases) {
    const auto document = imported(json(text));
    EXPECT_EQ(document->primitiveValue("confirmed"), Value(confirmed)) << text;
    EXPECT_EQ(document->primitiveValue("star"), Value(false)) << text;
    EXPECT_EQ(document->primitiveValue("credit"), Value(false)) << text;
  }
}

// Null, a number, an array and a missing member all leave the title unset; nothing is converted to
// text, so 12 does not become "12".
TEST_F(DocumentJSONImportTest, TextsOfAnotherFormClearTheirAttribute) {
  const std::pair<const char*, Value> cases[] = {
      {R"({"title": "Invoice", "reference": "RE-1", "notes": "n", "iban": "DE02"})", Value("Invoice")},
      {R"({"title": null})", Value()},
      {R"({"title": 12})", Value()},
      {R"({"title": ["Invoice"]})", Value()},
      {"{}", Value()},
  };
  for (const auto& [text, title] : cases) {
    const auto document = imported(json(text));
    EXPECT_EQ(document->primitiveValue("title"), title) << text;
  }
  // The first case carries four texts at once. The JSON member reference is stored in the
  // attribute name, the other members under their own names.
  const auto full = imported(json(cases[0].first));
  EXPECT_EQ(full->text("name"), "RE-1");
  EXPECT_EQ(full->text("notes"), "n");
  EXPECT_EQ(full->text("iban"), "DE02");
}

// Amounts are rounded to two decimals with halves going away from zero: "12.345" becomes 12.35 and
// "-0.005" becomes -0.01. A JSON number is refused even where it is exact, as 12.5 is, and so are
// a decimal comma and an exponent too large to hold.
TEST_F(DocumentJSONImportTest, AmountsAreReadFromTextsOnlyAndExactly) {
  struct Case {
    const char* original;
    Value gross;
    Value tax;
  };
  const Case cases[] = {
      {R"({"gross": "12.5", "tax": "2"})", Value(decimal("12.5")), Value(decimal("2"))},
      {R"({"gross": 12.5})", Value(), Value()},
      {R"({"gross": "12.345", "tax": "-0.005"})", Value(decimal("12.35")), Value(decimal("-0.01"))},
      {R"({"gross": "0.30000000000000004"})", Value(decimal("0.3")), Value()},
      {R"({"gross": "twelve", "tax": "1,5"})", Value(), Value()},
      {R"({"gross": "1e99999999999", "tax": "-1e99999999999"})", Value(), Value()},
      {R"("12.5")", Value(), Value()},
  };
  for (const Case& c : cases) {
    // The case text is pasted in as the whole member, which lets the last case put a bare string
    // where an object is expected.
    const auto document = imported(json(QByteArray(R"({"amountsOriginal": )") + c.original + "}"));
    EXPECT_EQ(document->primitiveValue("gross"), c.gross) << c.original;
    EXPECT_EQ(document->primitiveValue("tax"), c.tax) << c.original;
  }
  // The exchange rate is exempt from the rounding to two decimals; all thirteen decimals have to
  // survive, or converted values would shift.
  const auto rated = imported(json(R"({"amounts": {"exchangeRate": "1.0837254619387"}})"));
  EXPECT_EQ(rated->decimal("exchangeRate"), decimal("1.0837254619387")) << "unrounded";
}

// The library's currency is USD in these tests. The USD document therefore leaves amount unset
// although "9.2" was given, while the CHF document stores 11.056 rounded to 11.06. The currency
// inside amounts does not replace the document's own code.
TEST_F(DocumentJSONImportTest, TheConvertedAmountCountsOnlyInAForeignCurrency) {
  const auto domestic = imported(json(R"({"amountsOriginal": {"currency": "USD", "gross": "10"},
                                          "amounts": {"gross": "9.2"}})"));
  EXPECT_TRUE(domestic->primitiveValue("amount").isNone());
  const auto foreign = imported(json(R"({"amountsOriginal": {"currency": "CHF", "gross": "10"},
                                         "amounts": {"gross": "11.056", "currency": "USD"}})"));
  EXPECT_EQ(foreign->text("currencyCode"), "CHF");
  EXPECT_EQ(foreign->decimal("amount"), decimal("11.06"));
  const auto none = imported(json("{}"));
  EXPECT_TRUE(none->primitiveValue("currencyCode").isNone()) << "a missing currency clears the code";
}

TEST_F(DocumentJSONImportTest, TaxLinesWithoutBothTextsAreSkipped) {
  const auto document = imported(json(R"({"amountsOriginal": {"tax": "4", "taxDetails": [
      {"percent": "19", "value": "3.456"}, {"percent": "7"}, {"percent": 5.5, "value": "1"},
      {"percent": "5.5", "value": "0.5"}]}})"));
  const std::vector<TaxDetail> lines = qyTaxDetailsList(*document);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].percent(), 19);
  EXPECT_EQ(lines[0].amount(), decimal("3.46"));
  EXPECT_EQ(lines[1].percent(), 5.5);
  EXPECT_EQ(lines[1].amount(), decimal("0.5"));
  EXPECT_EQ(document->decimal("tax"), decimal("4")) << "the total is taken, not recomputed";

  // An incomplete object costs just its own line, but an element that is no object, here the 3,
  // costs the whole array, including the valid 19 percent line before it.
  const auto mixed = imported(json(R"({"amountsOriginal": {"taxDetails": [{"percent": "19", "value": "1"}, 3]}})"));
  EXPECT_TRUE(qyTaxDetailsList(*mixed).empty()) << "an array with other elements is not used";
}

// "travel" finds the saved tag, which keeps its own spelling "Travel", while "Q1" matches nothing
// and is made.
TEST_F(DocumentJSONImportTest, TagsAreFoundOrMadeByTitle) {
  auto travel = record<TagSchema>("Travel");
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  const auto document = imported(json(R"({"tags": [{"id": "unknown", "title": "travel"}, {"title": "Q1"}]})"));
  EXPECT_EQ(qyTagsUIDList(*document).size(), 2u);
  EXPECT_TRUE(qyTagsUIDList(*document).contains(travel->uid())) << "found ignoring case; the id is not used";
  EXPECT_EQ(tagTitles(*document), (QStringList{"Q1", "Travel"}));

  // The document gets a known tag first, because that makes the two outcomes below
  // distinguishable: an array in the wrong form leaves it in place, an empty array removes it.
  setQyTags(*document, {travel});
  document->fromJSONObject(json(R"({"tags": ["Q1"]})"));
  EXPECT_EQ(qyTagsUIDList(*document), QStringList{travel->uid()}) << "an array of texts leaves the tags";
  document->fromJSONObject(json(R"({"tags": []})"));
  EXPECT_TRUE(qyTagsUIDList(*document).isEmpty());

  // A missing title and a title that is no text both lead to the empty title. The second import
  // must find the tag made by the first instead of making another, so the two uid lists are equal.
  const auto untitled = imported(json(R"({"tags": [{}]})"));
  EXPECT_EQ(tagTitles(*untitled), QStringList{""}) << "a tag without title is the tag of the empty title";
  EXPECT_EQ(qyTagsUIDList(*imported(json(R"({"tags": [{"title": 3}]})"))), qyTagsUIDList(*untitled));
}

// The order is the uid of a category that is not deleted, then the title, then a new category with
// that title. With a usable uid the title is not looked at, so "Ignored" has no effect.
TEST_F(DocumentJSONImportTest, CategoryByLiveUidElseByTitle) {
  auto kept = record<CategorySchema>("Office");
  auto gone = record<CategorySchema>("Old");
  // The record is marked and not removed, so a lookup by uid that disregarded the mark would still
  // find it.
  gone->setQyIsDeleted(true);
  ASSERT_TRUE(qySaveAndHandleError(moc()));

  EXPECT_EQ(imported(Value{{"category", Value{{"id", kept->uid()}, {"title", "Ignored"}}}})->text("category"),
            kept->uid());
  const auto fallback = imported(Value{{"category", Value{{"id", gone->uid()}, {"title", "Office"}}}});
  EXPECT_EQ(fallback->text("category"), kept->uid()) << "a deleted category falls back to the title";

  // A bare text is taken as the title, just like an object with a title; a number gives no
  // category.
  const auto bare = imported(json(R"({"category": "Travel"})"));
  ASSERT_TRUE(bare->qyCategory());
  EXPECT_EQ(bare->qyCategoryTitle(), "Travel") << "made when no category has the title";
  EXPECT_TRUE(imported(json(R"({"category": 7})"))->primitiveValue("category").isNone());
}

// What counts is whether the contact member is there, not whether it has a value: an explicit null
// still keeps provider from being used. Both forms, object and bare text, find the contact by
// title without regard to case.
TEST_F(DocumentJSONImportTest, ProviderStandsInOnlyForAnAbsentContact) {
  auto acme = record<ContactSchema>("ACME");
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  EXPECT_EQ(imported(json(R"({"provider": {"title": "acme"}})"))->text("contact"), acme->uid());
  EXPECT_EQ(imported(json(R"({"provider": "ACME"})"))->text("contact"), acme->uid());
  EXPECT_TRUE(imported(json(R"({"contact": null, "provider": "ACME"})"))->primitiveValue("contact").isNone());
  EXPECT_EQ(imported(Value{{"contact", Value{{"id", acme->uid()}}}})->text("contact"), acme->uid());
}

// The earlier document ties ACME to Office and is saved before the import. Finding ACME by its
// title then fills the new document's category as well, although the object names none.
TEST_F(DocumentJSONImportTest, AContactByTitleBringsTheCategoryItsDocumentsCarry) {
  auto acme = record<ContactSchema>("ACME");
  auto office = record<CategorySchema>("Office");
  auto earlier = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  earlier->setValue("contact", acme->uid());
  earlier->setValue("category", office->uid());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  const auto document = imported(json(R"({"contact": {"title": "ACME"}})"));
  EXPECT_EQ(document->text("contact"), acme->uid());
  EXPECT_EQ(document->text("category"), office->uid());
  const auto byUid = imported(Value{{"contact", Value{{"id", acme->uid()}}}});
  EXPECT_TRUE(byUid->primitiveValue("category").isNone()) << "a contact found by uid is set as it is";
}

// A category named in any of the accepted forms wins over Office, the one ACME would bring, and it
// does so whether the contact comes from contact or from provider. In the last case the id is
// unknown here and ACME is found by title, but the mere presence of an id stops the contact from
// bringing a category.
TEST_F(DocumentJSONImportTest, TheCategoryTheObjectNamesStaysWhenTheContactComesByTitle) {
  auto acme = record<ContactSchema>("ACME");
  auto office = record<CategorySchema>("Office");
  auto travel = record<CategorySchema>("Travel");
  auto earlier = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  earlier->setValue("contact", acme->uid());
  earlier->setValue("category", office->uid());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  const std::pair<Value, std::optional<QString>> cases[] = {
      {Value{{"category", Value{{"title", "Travel"}}}, {"contact", Value{{"title", "ACME"}}}}, travel->uid()},
      {Value{{"category", "Travel"}, {"contact", "ACME"}}, travel->uid()},
      {Value{{"category", Value{{"id", travel->uid()}}}, {"contact", Value{{"title", "ACME"}}}}, travel->uid()},
      {Value{{"category", Value{{"id", travel->uid()}}}, {"provider", "ACME"}}, travel->uid()},
      {Value{{"contact", Value{{"title", "ACME"}}}}, office->uid()},  // none named: the contact brings one
      // Exported by another library (its references carry ids): it has no category, and keeps none.
      {Value{{"contact", Value{{"id", "uid-elsewhere"}, {"title", "ACME"}}}}, std::nullopt},
  };
  for (const auto& [object, category] : cases) {
    const auto document = imported(object);
    EXPECT_EQ(document->text("contact"), acme->uid()) << stableJSONString(object).toStdString();
    // An unset category reads as an empty optional, which is what the last case expects.
    EXPECT_EQ(document->text("category"), category) << stableJSONString(object).toStdString();
  }
}

// A title that belongs to a deleted record counts as not found, so a new record is made for the
// contact, the category and the tag. Reusing the deleted one would leave the document pointing to
// something it cannot show.
TEST_F(DocumentJSONImportTest, TitlesFindOnlyRecordsThatAreNotDeleted) {
  auto contact = record<ContactSchema>("Acme Corp");
  auto category = record<CategorySchema>("Travel");
  auto tag = record<TagSchema>("Q1");
  // The element type is spelled out because the three pointers have different classes and no
  // common type could be deduced.
  for (BaseSchema* gone : std::initializer_list<BaseSchema*>{contact.get(), category.get(), tag.get()})
    gone->setQyIsDeleted(true);
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  const auto document = imported(json(R"({"contact": {"title": "Acme Corp"}, "category": "travel",
                                          "tags": [{"title": "Q1"}]})"));
  // given is the uid the document now refers to, and shown is the title it resolves to.
  struct Case {
    const char* what;
    QString deletedUid;
    std::optional<QString> given;
    std::optional<QString> shown;
  };
  // With no tag at all, value(0) gives an empty text instead of reading past the list, and the
  // check of shown then fails as it should.
  const Case cases[] = {
      {"contact", contact->uid(), document->text("contact"), document->qyContactTitle()},
      {"category", category->uid(), document->text("category"), document->qyCategoryTitle()},
      {"tag", tag->uid(), qyTagsUIDList(*document).value(0), tagTitles(*document).value(0)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.given) << c.what;
    EXPECT_NE(*c.given, c.deletedUid) << c.what << ": a new record, not the deleted one";
    EXPECT_TRUE(c.shown && !c.shown->isEmpty()) << c.what << ": the document shows it";
  }
}

// Spaces are trimmed, letters are raised, and the euro sign and the name "Euro" both become EUR.
// An empty text and a number leave the code unset.
TEST_F(DocumentJSONImportTest, CurrencyCodesAreNormalisedAsTypedOnes) {
  const std::pair<const char*, Value> cases[] = {
      {R"("eur")", Value("EUR")}, {R"(" chf ")", Value("CHF")}, {R"("€")", Value("EUR")},
      {R"("Euro")", Value("EUR")}, {R"("")", Value()},       {R"(12)", Value()},
  };
  for (const auto& [code, stored] : cases) {
    const auto document = imported(json(QByteArray(R"({"amountsOriginal": {"currency": )") + code + "}}"));
    EXPECT_EQ(document->primitiveValue("currencyCode"), stored) << code;
  }
  // The code has to be normalised before it is compared with the library's currency. Compared as
  // typed, "usd" would pass for a foreign currency and the 9 would be stored as its converted
  // amount.
  const auto own = imported(json(R"({"amountsOriginal": {"currency": "usd", "gross": "10"}, "amounts": {"gross": "9"}})"));
  EXPECT_TRUE(own->isDefaultCurrency()) << "the library's currency in small letters is still its currency";
  EXPECT_TRUE(own->primitiveValue("amount").isNone());
}

// The fingerprint is not read from the JSON but computed from the text during the import and
// stored in metaData. A text that is missing or is no text leaves both attributes unset.
TEST_F(DocumentJSONImportTest, TheTextComesBackWithItsSenderFingerprint) {
  const QString text = QStringLiteral("ACME Office Supplies GmbH\nHauptstrasse 1\n10115 Berlin\nInvoice 42");
  const std::pair<Value, std::optional<QString>> cases[] = {
      {Value{{"text", text}}, text},
      {Value{{"text", 7}}, std::nullopt},
      {Value(ValueObject{}), std::nullopt},
  };
  for (const auto& [object, content] : cases) {
    const auto document = imported(object);
    EXPECT_EQ(document->text("content"), content);
    EXPECT_EQ(document->text("metaData"),
              content ? std::optional<QString>(VXClassifier::tokenStringForContent(*content)) : std::nullopt);
  }
  // Makes sure that the sample has a fingerprint; otherwise the comparison above could hold with
  // two empty texts.
  EXPECT_FALSE(VXClassifier::tokenStringForContent(text).isEmpty());
}

// The limit counts digits, not size as such: 1e37 is written with 38 digits and is taken, 1e38
// would need 39 and is refused. The same amount is tried as gross and as exchange rate, so both go
// through the same limit although only the gross is rounded.
TEST_F(DocumentJSONImportTest, AmountsBeyondThirtyEightDigitsAreRefusedClearly) {
  const std::pair<const char*, Value> cases[] = {
      {"1e400", Value()},
      {"-1e38", Value()},
      {"100000000000000000000000000000000000000", Value()},
      {"99999999999999999999999999999999999999", Value(decimal("99999999999999999999999999999999999999"))},
      {"1e37", Value(decimal("1e37"))},
  };
  for (const auto& [amount, gross] : cases) {
    const auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    const std::vector<JSONMemberLeftOut> leftOut = document->fromJSONObject(
        Value{{"amountsOriginal", Value{{"gross", amount}}}, {"amounts", Value{{"exchangeRate", amount}}}});
    EXPECT_EQ(document->primitiveValue("gross"), gross) << amount;
    EXPECT_EQ(document->primitiveValue("exchangeRate"), gross) << amount;
    const QString reason = QStringLiteral("it has more than 38 digits");
    // The lists are compared element by element, so the order counts too: amountsOriginal is
    // reported before amounts.
    const std::vector<JSONMemberLeftOut> refused{{"amountsOriginal.gross", reason}, {"amounts.exchangeRate", reason}};
    EXPECT_EQ(leftOut, gross.isNone() ? refused : std::vector<JSONMemberLeftOut>{}) << amount;
  }
}

// Instants and days are treated differently. dateAdded keeps its exact time to the millisecond,
// whereas date and datePayment are reduced to local midnight of the day they state, so noon at
// +02:00 on 1 March becomes the start of 1 March.
TEST_F(DocumentJSONImportTest, DatesReadBackToTheSameInstantAndDay) {
  const QDateTime now(QDate(2025, 5, 6), QTime(7, 8, 9, 10), Qt::UTC);
  // With the clock fixed, the default for a missing dateAdded can be compared exactly. Creation
  // and update time take it; the document date does not and stays empty.
  Clock::setNowForTesting(now);
  const auto undated = imported(json("{}"));
  EXPECT_EQ(undated->date("dateCreated"), now);
  EXPECT_EQ(undated->date("dateUpdated"), now);
  EXPECT_FALSE(undated->date("date"));

  const QDateTime day(QDate(2024, 2, 29), QTime(0, 0));
  const Value object{{"dateAdded", "2024-03-15T10:30:05.250Z"},
                     {"date", "2024-02-29T00:00:00.000Z"},
                     {"datePayment", "2024-03-01T12:00:00+02:00"}};
  const auto dated = imported(object);
  EXPECT_EQ(dated->date("dateCreated"), QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5, 250), Qt::UTC));
  // The update time follows the given creation time and not the clock.
  EXPECT_EQ(dated->date("dateUpdated"), dated->date("dateCreated"));
  EXPECT_EQ(dayDate(*dated), day);
  EXPECT_EQ(dated->date("paymentDate"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))) << "a day as well";
  EXPECT_FALSE(imported(json(R"({"date": "29.02.2024"})"))->date("date"));
  // The value may also hold a date object instead of a text; one hour past midnight is cut back to
  // the start of the day.
  EXPECT_EQ(imported(Value{{"date", Value(day.addSecs(3600))}})->date("date"), day) << "a date object, normalised";
}

// A value of the wrong form was dropped without a word: "gross": "12,50" imported a document
// without its gross and nobody learned of it. Each such member is named, never its value.
TEST_F(DocumentJSONImportTest, EveryValueTheDocumentGoesWithoutIsNamedByItsKey) {
  // Used by the last check of this test, which needs the uid of a stored category.
  auto office = record<CategorySchema>("Office");
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  struct Case {
    QByteArray object;
    QStringList keys;
  };
  // Null and missing members are not reported, nor are members the import does not use, such as
  // isPaid or a net. Nested members are named with a dot, and one bad tax line names taxDetails as
  // a whole. A wrong amounts.gross is reported for CHF but not for USD, where it would not be used
  // anyway. An unknown category id is reported when it stands alone, but not when a title comes
  // with it.
  const Case cases[] = {
      {"{}", {}},
      {R"({"title": null, "date": null, "amountsOriginal": null, "category": null, "contact": null, "asset": null})", {}},
      {R"({"title": "T", "notes": "n", "reference": "R", "text": "t", "iban": "DE02", "doctype": "d",
           "isConfirmed": 1, "isMarked": false, "isCredit": true, "date": "2024-03-15T00:00:00.000Z",
           "datePayment": "2024-03-20T00:00:00.000Z", "dateAdded": "2024-03-15T10:30:05.250Z",
           "amountsOriginal": {"currency": "CHF", "gross": "12.5", "tax": "2", "net": 10.5,
                               "taxDetails": [{"percent": "19", "value": "2"}]},
           "amounts": {"gross": "13.1", "exchangeRate": "1.05", "tax": 2}, "tags": [{"title": "Q1"}, {}],
           "category": {"id": "unknown", "title": "Travel"}, "contact": "ACME", "isPaid": "yes", "exportFileName": 3})",
       {}},
      {R"({"amountsOriginal": {"gross": "12,50", "tax": 2.5, "currency": "EUR"}})",
       {"amountsOriginal.gross", "amountsOriginal.tax"}},
      {R"({"amountsOriginal": {"gross": "1e99999999999"}})", {"amountsOriginal.gross"}},
      {R"({"amountsOriginal": {"currency": 978}})", {"amountsOriginal.currency"}},
      {R"({"amountsOriginal": "12.5", "amounts": [1]})", {"amounts", "amountsOriginal"}},
      {R"({"amountsOriginal": {"currency": "CHF"}, "amounts": {"gross": 13.1, "exchangeRate": "x"}})",
       {"amounts.exchangeRate", "amounts.gross"}},
      {R"({"amountsOriginal": {"currency": "USD"}, "amounts": {"gross": 13.1}})", {}},  // the library's own: not used
      {R"({"date": "15.03.2024", "datePayment": "2024-03-20", "dateAdded": 1710498605})",
       {"date", "datePayment", "dateAdded"}},
      {R"({"title": 12, "notes": ["n"], "reference": {}, "text": 1, "iban": true, "doctype": 3})",
       {"title", "notes", "reference", "text", "doctype", "iban"}},
      {R"({"isConfirmed": "true", "isMarked": 2, "isCredit": "no"})", {"isConfirmed", "isMarked", "isCredit"}},
      {R"({"amountsOriginal": {"taxDetails": [{"percent": "19", "value": "1"}, {"percent": "7"}]}})",
       {"amountsOriginal.taxDetails"}},
      {R"({"amountsOriginal": {"taxDetails": {"percent": "19"}}})", {"amountsOriginal.taxDetails"}},
      {R"({"tags": ["Q1"]})", {"tags"}},
      {R"({"tags": [{"title": 3}]})", {"tags"}},
      {R"({"category": 7, "contact": {"name": "ACME"}})", {"category", "contact"}},
      {R"({"provider": 7})", {"provider"}},
      {R"({"category": {"id": "unknown"}})", {"category"}},
      {R"({"asset": "file:///x.pdf", "assetOriginal": {"uti": "com.adobe.pdf"}})", {"asset", "assetOriginal"}},
  };
  for (const Case& c : cases) {
    const auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    QStringList keys;
    for (const JSONMemberLeftOut& member : document->fromJSONObject(json(c.object.constData()))) {
      keys << member.key;
      // The wording of a reason is left open here; it just must not be empty.
      EXPECT_FALSE(member.reason.isEmpty()) << member.key.toStdString();
    }
    // Both lists are sorted, so the cases can name their keys in any order.
    keys.sort();
    QStringList expected = c.keys;
    expected.sort();
    EXPECT_EQ(keys, expected) << c.object.constData();
  }
  // The counterpart to the case with the id "unknown": the same shape without a title is complete
  // when the id is found.
  const auto known = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  EXPECT_TRUE(known->fromJSONObject(Value{{"category", Value{{"id", office->uid()}}}}).empty())
      << "an id of this library needs no title";
}

// The original gets a value in each attribute that should travel, goes through the writer, and is
// read into a fresh document whose attributes are then compared one by one.
TEST_F(DocumentJSONImportTest, ADuplicateHasTheOriginalsValuesButNotItsIdentity) {
  auto contact = record<ContactSchema>("ACME");
  auto category = record<CategorySchema>("Office");
  auto original = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  original->setValue("title", QStringLiteral("Printer paper"));
  original->setValue("notes", QStringLiteral("two boxes"));
  original->setValue("name", QStringLiteral("RE-2024-0042"));
  original->setValue("content", QStringLiteral("extracted text"));
  setDayDate(*original, QDateTime(QDate(2024, 3, 15), QTime(14, 0)));
  // The JSON keeps just the day, and setValue stores the time as given. Midnight is therefore
  // needed here; with 14:00 the copy would come back as midnight and differ.
  original->setValue("paymentDate", QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
  original->setValue("dateCreated", QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5, 250), Qt::UTC));
  original->setValue("confirmed", true);
  original->setValue("star", true);
  original->setValue("credit", true);
  // The currency must not be the library's USD, because the import would then leave amount unset
  // and the comparison of that attribute would fail.
  original->setValue("currencyCode", QStringLiteral("CHF"));
  original->setValue("gross", decimal("119.99"));
  original->setValue("tax", decimal("19.16"));
  original->setValue("amount", decimal("130.01"));
  original->setValue("exchangeRate", decimal("1.0835486290524"));
  qySetTaxDetailWithPercent(*original, 19, decimal("19.16"));
  original->setValue("iban", QStringLiteral("CH9300762011623852957"));
  original->setValue("contact", contact->uid());
  original->setValue("category", category->uid());
  // Set to true on purpose: the copy is expected to have false, which shows that this state is not
  // carried over.
  original->setValue("archived", true);
  qyTagsSetByString(*original, {"Q1", "Paper"});

  const auto copy = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  EXPECT_TRUE(copy->fromJSONObject(original->toJSONObject()).empty()) << "the writer's object is taken whole";
  // The stored values are compared and not the displayed ones, so a changed rounding of the rate
  // or a lost tax line would show here under its attribute's name.
  for (const char* key : {"title", "notes", "name", "date", "paymentDate", "dateCreated", "confirmed", "star",
                          "credit", "doctype", "currencyCode", "gross", "tax", "amount", "exchangeRate",
                          "taxDetailsJson", "iban", "contact", "category"})
    EXPECT_EQ(copy->primitiveValue(key), original->primitiveValue(key)) << key;
  // Tags are compared by title, since they travel by title and not by id.
  EXPECT_EQ(tagTitles(*copy), tagTitles(*original));
  EXPECT_NE(copy->uid(), original->uid());
  EXPECT_EQ(copy->text("content"), original->text("content")) << "the text travels, for search";
  EXPECT_EQ(copy->primitiveValue("archived"), Value(false));
  EXPECT_EQ(copy->primitiveValue("busy"), Value(false));
}

}  // namespace
}  // namespace qd
