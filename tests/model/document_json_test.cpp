// The document JSON object: its members, exact amounts, dates and days, the references of
// the related records, and its property-list form.

#include "model_fixture.h"

#include "library/property_list.h"
#include "model/document_display_values.h"
#include "model/document_json.h"
#include "model/document_tags.h"
#include "model/export_file_names.h"
#include "model/record_lookup.h"
#include "model/tax_details.h"
#include "platform/kit/dates.h"

namespace qd {
namespace {

// Sorts the names, so a comparison with a sorted() list does not depend on the order in which the
// object gives its members.
QStringList memberNames(const Value& object) {
  QStringList names;
  for (const auto& [name, member] : object.toObject()) names << name;
  names.sort();
  return names;
}

// Takes the list by value, so expected names can be written in reading order at the call and
// sorted in the copy.
QStringList sorted(QStringList names) {
  names.sort();
  return names;
}

// Every member and element below value that is no text, Boolean, integer, array or object.
QStringList foreignKinds(const Value& value, const QString& path = QStringLiteral("$")) {
  // Containers are never reported themselves, only what lies in them, so an empty array or object
  // adds nothing.
  QStringList found;
  if (value.isObject()) {
    for (const auto& [name, member] : value.toObject()) found += foreignKinds(member, path + '.' + name);
  } else if (value.isArray()) {
    // The index goes into the path: an unconverted amount in the first tax line would be listed as
    // $.amountsOriginal.taxDetails[0].value.
    for (size_t i = 0; i < value.size(); ++i) found += foreignKinds(value.at(i), path + QStringLiteral("[%1]").arg(i));
  } else if (!value.isString() && !value.isBool() && !value.isInt()) {
    // A null ends up here as well, so a member without a value has to be left out of the object to
    // pass.
    found << path;
  }
  return found;
}

// The parse result is dereferenced without a check, so pass only well-formed number literals.
Decimal decimal(const char* text) { return *Decimal::fromString(QString::fromLatin1(text)); }

class DocumentJSONTest : public ModelTest {
 protected:
  // The base set-up comes first because the document is made in the context that moc() returns.
  void SetUp() override {
    ModelTest::SetUp();
    document_ = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  }
  void TearDown() override {
    // One test pins the clock. Resetting it here, where a failed assertion cannot skip it, keeps
    // that time from reaching later tests.
    Clock::resetForTesting();
    ModelTest::TearDown();
  }
  template <class T>
  std::shared_ptr<T> record(const QString& title) {
    // Related records go into the same context as document_, which refers to them by uid.
    return insertRecord<T>(std::nullopt, title, moc());
  }

  std::shared_ptr<DocumentSchema> document_;
};

TEST_F(DocumentJSONTest, NewDocumentGivesOnlyTheMembersThatAlwaysHaveAValue) {
  const Value json = document_->toJSONObject();
  // The list is complete in both directions: a member newly written for a bare document fails here
  // just as a lost one does.
  EXPECT_EQ(memberNames(json), sorted({"id", "isConfirmed", "isPaid", "isMarked", "isCredit", "isDocument", "title",
                                       "tags", "dateAdded", "amounts", "amountsOriginal", "exportFileName"}));
  EXPECT_EQ(json["id"].toString(), document_->uid());
  for (const char* flag : {"isConfirmed", "isPaid", "isMarked", "isCredit", "isDocument"})
    EXPECT_EQ(json[flag], Value(false)) << flag;
  EXPECT_EQ(json["title"], Value(QString())) << "records are made with the empty title";
  EXPECT_EQ(json["tags"], Value(ValueArray{}));
  EXPECT_EQ(json["amounts"], (Value{{"currency", "USD"}}));
  // Tax lines belong to the original amounts alone, and without any lines they are an empty array,
  // not an absent member.
  EXPECT_EQ(json["amountsOriginal"], (Value{{"currency", "USD"}, {"taxDetails", Value(ValueArray{})}}));
  EXPECT_EQ(json["exportFileName"], Value(promisedFileName(*document_)));
  EXPECT_TRUE(json["exportFileName"].toString().endsWith(".pdf"));
  // Compared with the stored creation date, not the current time, so the time the test takes does
  // not matter.
  EXPECT_EQ(json["dateAdded"].toString(), jsonStringFromDate(*document_->date("dateCreated")));
  EXPECT_TRUE(foreignKinds(json).isEmpty()) << foreignKinds(json).join(", ").toStdString();
}

TEST_F(DocumentJSONTest, AmountsAreExactDecimalTexts) {
  struct Case {
    Decimal gross;
    Decimal tax;
    const char* grossText;
    const char* netText;
  };
  // Net is gross minus tax with the sign kept: 1000 - 159.66 = 840.34, and -3.80 - (-0.61) =
  // -3.19. Trailing zeros are dropped. The last two rows would fail with binary doubles, where 0.1
  // + 0.2 is not exactly 0.3 and 25 digits do not fit.
  const Case cases[] = {
      {decimal("12.50"), decimal("0"), "12.5", "12.5"},
      {Decimal(1000), decimal("159.66"), "1000", "840.34"},
      {decimal("-3.80"), decimal("-0.61"), "-3.8", "-3.19"},
      {decimal("0.1") + decimal("0.2"), decimal("0.05"), "0.3", "0.25"},
      {decimal("12345678901234567890123.45"), decimal("0.01"), "12345678901234567890123.45",
       "12345678901234567890123.44"},
  };
  for (const Case& c : cases) {
    document_->setValue("gross", c.gross);
    document_->setValue("tax", c.tax);
    const Value original = document_->toJSONObject()["amountsOriginal"];
    EXPECT_EQ(original["gross"], Value(c.grossText));
    EXPECT_EQ(original["net"], Value(c.netText));
    EXPECT_EQ(document_->toJSONObject()["amounts"]["gross"], Value(c.grossText)) << "in the library's currency";
  }
  // Set after the loop, so the amounts above are checked without a rate. All 13 decimal places
  // must survive, unlike tax lines, which are cut to cents.
  document_->setValue("exchangeRate", decimal("1.0837254619387"));
  EXPECT_EQ(document_->toJSONObject()["amounts"]["exchangeRate"], Value("1.0837254619387")) << "unrounded";
}

TEST_F(DocumentJSONTest, TaxLinesGiveTheirRateAndTheirAmountInCents) {
  qySetTaxDetailWithPercent(*document_, 7, decimal("3.456"));
  qySetTaxDetailWithPercent(*document_, 5.5, decimal("0.1"));
  // The lines come in ascending order of rate although 7 was set first. 3.456 is rounded to 3.46,
  // while 0.1 is not padded to 0.10.
  EXPECT_EQ(document_->toJSONObject()["amountsOriginal"]["taxDetails"],
            Value(ValueArray{Value{{"percent", "5.5"}, {"value", "0.1"}}, Value{{"percent", "7"}, {"value", "3.46"}}}));
}

TEST_F(DocumentJSONTest, DatesAreUtcTextsWithMillisecondsAndDaysTheirCalendarDays) {
  const QDateTime created(QDate(2024, 3, 15), QTime(10, 30, 5, 250), Qt::UTC);
  document_->setValue("dateCreated", created);
  // No time spec is given, so this is local time. Converted to UTC it would become 1 March in a
  // zone five hours behind, and local midnight in a zone one hour ahead would become 28 February.
  // The expected text allows neither shift.
  const QDateTime evening(QDate(2024, 2, 29), QTime(22, 15));
  setDayDate(*document_, evening);
  Value json = document_->toJSONObject();
  EXPECT_EQ(json["dateAdded"], Value("2024-03-15T10:30:05.250Z"));
  EXPECT_EQ(json["date"], Value("2024-02-29T00:00:00.000Z")) << "the calendar day, whatever the zone";
  EXPECT_EQ(json["isPaid"], Value(false));
  EXPECT_FALSE(json.contains("datePayment"));

  // Stored with its time of 22:15, unlike the date above, which went through setDayDate. Setting
  // it is also all that turns isPaid to true.
  document_->setValue("paymentDate", evening);
  json = document_->toJSONObject();
  EXPECT_EQ(json["isPaid"], Value(true));
  EXPECT_EQ(json["datePayment"], json["date"]) << "the payment date is written as its day too";

  // Without a creation date the export falls back to the clock, which is pinned so that the text
  // can be compared exactly. The 6 milliseconds are padded to .006.
  document_->setValue("dateCreated", Value());
  const QDateTime now(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
  Clock::setNowForTesting(now);
  EXPECT_EQ(document_->toJSONObject()["dateAdded"], Value("2025-01-02T03:04:05.006Z"));
}

TEST_F(DocumentJSONTest, ARecordWithoutUidGetsAFreshIdThatIsNotStored) {
  document_->setValue("uid", Value());
  const QString first = document_->toJSONObject()["id"].toString();
  // The second call must not see the first one's id; had the export stored it, both would be
  // equal.
  const QString second = document_->toJSONObject()["id"].toString();
  EXPECT_FALSE(first.isEmpty());
  EXPECT_NE(first, second);
  EXPECT_TRUE(document_->primitiveValue("uid").isNone());
}

TEST_F(DocumentJSONTest, RelatedRecordsAreReferencesAndMissingTitlesAreLeftOut) {
  auto contact = record<ContactSchema>("ACME");
  // record() gives every record a title, so it has to be cleared afterwards.
  contact->setValue("title", Value());
  auto category = record<CategorySchema>("Travel");
  auto tag = record<TagSchema>("Q1");
  document_->setValue("contact", contact->uid());
  document_->setValue("category", category->uid());
  setQyTags(*document_, {tag});
  const Value json = document_->toJSONObject();
  EXPECT_EQ(json["contact"], (Value{{"id", contact->uid()}}));
  EXPECT_EQ(json["category"], (Value{{"id", category->uid()}, {"title", "Travel"}}));
  EXPECT_EQ(json["tags"], Value(ValueArray{Value{{"id", tag->uid()}, {"title", "Q1"}}}));
  // The same contact gives two forms: inside a document the title is left out, on its own it is
  // null.
  EXPECT_EQ(contact->toJSONObject(), (Value{{"id", contact->uid()}, {"title", Value::null()}}))
      << "on its own a reference writes null";
}

TEST_F(DocumentJSONTest, APlainDocumentHasNoAmountsInTheLibrarysCurrency) {
  document_->setValue("gross", decimal("50"));
  document_->setValue("currencyCode", Value());
  // This also sets the doctype, a member that a new document does not have.
  document_->setQyIsDocument(true);
  const Value json = document_->toJSONObject();
  EXPECT_EQ(json["isDocument"], Value(true));
  EXPECT_EQ(json["doctype"], Value(QString(DocumentTypeSchema::kDefaultUid)));
  // The gross of 50 is not carried over here, and the currency is the library's, so clearing the
  // document's own code does not remove it.
  EXPECT_EQ(json["amounts"], (Value{{"currency", "USD"}}));
  EXPECT_EQ(memberNames(json["amountsOriginal"]), sorted({"gross", "net", "taxDetails"}))
      << "the stored values stay, without currency";
}

TEST_F(DocumentJSONTest, TextsAndTheStoredAssetUrlsAreCarriedAsTheyAre) {
  const std::pair<const char*, const char*> members[] = {
      {"title", "title"}, {"reference", "name"}, {"notes", "notes"}, {"text", "content"},
      {"iban", "iban"},   {"assetUrl", "asset"}, {"assetUrlOriginal", "assetOriginal"}};
  // Each value is made from its own key, such as <name> for reference, so two members mixed up in
  // the mapping would show.
  for (const auto& [member, key] : members) document_->setValue(key, QStringLiteral("<%1>").arg(key));
  const Value json = document_->toJSONObject();
  for (const auto& [member, key] : members) EXPECT_EQ(json[member], Value(QStringLiteral("<%1>").arg(key))) << member;
  EXPECT_FALSE(json.contains("asset")) << "a text that is no asset URL gives no asset object";
}

TEST_F(DocumentJSONTest, ThePropertyListFormReadsBackAsTheSameObject) {
  document_->setValue("gross", decimal("19.99"));
  document_->setValue("star", true);
  // These characters have a meaning in XML markup, so they must be escaped on writing and restored
  // on reading.
  document_->setValue("notes", QStringLiteral("<&> \"quoted\""));
  qySetTaxDetailWithPercent(*document_, 19, decimal("3.19"));
  setQyTags(*document_, {record<TagSchema>("Q1")});
  const Value plist = document_->toPlistObject();
  // Property lists have no null, so a member without a value must be absent in this form too.
  EXPECT_TRUE(foreignKinds(plist).isEmpty());
  QString error;
  EXPECT_EQ(readPropertyList(writePropertyList(plist), &error), plist) << error.toStdString();
  EXPECT_EQ(document_->value("toPlistObject")["amountsOriginal"]["gross"], Value("19.99")) << "by key path";
}

}  // namespace
}  // namespace qd
