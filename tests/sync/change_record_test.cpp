/*
 * Checks how changed attributes become change records for sync and how the history of those
 * changes is kept. The name mappers and key sets come first, then the JSON difference, and then
 * addChangedAttribute, which uses them to fill a record and a history in one call. The last tests
 * store a history on a document and read it back, including from damaged bytes. Expected records
 * are written as JSON text, so a failure shows the whole record.
 */
#include "sync/change_record.h"

#include "foundation/json.h"
#include "model/document_schema.h"
#include "platform/kit/dates.h"
#include "sync/json_diff.h"
#include "sync/sync_history.h"
#include "sync_record_fixture.h"
#include "sync_test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace qd::testing {
namespace {

QString json(const Value& value) { return stableJSONString(value); }
// An absent object prints as none, which keeps it apart from an empty object, printed as {}.
QString json(const std::optional<ValueObject>& object) {
  return object ? stableJSONString(Value(*object)) : QStringLiteral("none");
}

// Reading accepts more names than writing produces: iban is written as iban, but both ibanString
// and iban are read as iban. A name without a mapping passes through unchanged, as Invoice does.
TEST(ChangeRecordNames, KindsAndFieldsMapBothWaysAndUnknownNamesPass) {
  EXPECT_EQ(changeKindMapper().toExternal(QStringLiteral("DocumentSchema")), QStringLiteral("doc"));
  EXPECT_EQ(changeKindMapper().toInternal(QStringLiteral("doctype")), QStringLiteral("DocumentTypeSchema"));
  EXPECT_EQ(changeKindMapper().toInternal(QStringLiteral("Invoice")), QStringLiteral("Invoice"));
  EXPECT_EQ(fieldWriteMapper().toExternal(QStringLiteral("archived")), QStringLiteral("hide"));
  EXPECT_EQ(fieldWriteMapper().toExternal(QStringLiteral("iban")), QStringLiteral("iban"));
  EXPECT_EQ(fieldReadMapper().toInternal(QStringLiteral("ibanString")), QStringLiteral("iban"));
  EXPECT_EQ(fieldReadMapper().toInternal(QStringLiteral("iban")), QStringLiteral("iban"));
  EXPECT_EQ(fieldReadMapper().toInternal(QStringLiteral("_deleted")), QStringLiteral("deleted_"));
  EXPECT_EQ(fieldReadMapper().toInternal(QStringLiteral("sTaxRates")), QStringLiteral("sTaxRatesJson"));
}

// Case matters in these sets. The external name created is no date key: it travels as seconds, as
// the wire form cases below show, not as a day number such as 20240331.
TEST(ChangeRecordNames, KeySetsCompareExactly) {
  EXPECT_TRUE(isDateKey(QStringLiteral("paymentDate")));
  EXPECT_FALSE(isDateKey(QStringLiteral("PaymentDate")));
  EXPECT_FALSE(isDateKey(QStringLiteral("created")));
  EXPECT_TRUE(isAmountKey(QStringLiteral("exchangeRate")));
  EXPECT_FALSE(isAmountKey(QStringLiteral("Gross")));
  EXPECT_TRUE(isNeverWrittenKey(QStringLiteral("updated")));
  EXPECT_FALSE(isNeverWrittenKey(QStringLiteral("created")));
}

TEST(ChangeRecordNames, VersionIsAnIntegralNumberOrZero) {
  // What counts is the numeric value, not the way it is written: 7.0 gives 7, while 7.5 gives 0
  // instead of being rounded. Text and booleans are not converted.
  const std::vector<std::pair<Value, int64_t>> cases = {{Value(5), 5},
                                                        {Value(Decimal::parse(u"7.0")), 7},
                                                        {Value(Decimal::parse(u"7.5")), 0},
                                                        {Value("5"), 0},
                                                        {Value(true), 0},
                                                        {Value(), 0}};
  for (const auto& [v, expected] : cases) {
    ValueObject change;
    // The last case leaves _v out altogether, so it tests a change without a version and not one
    // with a null version.
    if (!v.isMissing()) change[QStringLiteral("_v")] = v;
    EXPECT_EQ(changeVersion(change), expected) << json(v).toStdString();
  }
}

TEST(ChangeRecordNames, HeadersAndDeletions) {
  // An empty id is written as null, so the _id key is present in the header even for a record
  // without one.
  EXPECT_EQ(json(Value(changeRecordHeader(QStringLiteral("TagSchema"), QString(), 3))),
            QStringLiteral(R"({"_id":null,"_type":"tag","_v":3})"));
  EXPECT_EQ(json(Value(deletionChangeRecord(QStringLiteral("DocumentSchema"), QStringLiteral("u1"), 5))),
            QStringLiteral(R"({"_deleted":true,"_id":"u1","_type":"doc","_v":5})"));
}

TEST(JsonDiff, TagsTravelAsTheirDifference) {
  struct Case {
    const char* oldText;  // nullptr: none
    const char* newText;
    const char* expected;
  };
  // A removed key travels as null, a nested object as its own difference, and a changed array as a
  // whole. An old text that is absent or no object counts as empty, so the complete new object is
  // sent; a new text that is absent or unreadable gives no difference at all. The values 1, 1.0
  // and true count as equal, so such a change is not sent.
  const Case cases[] = {
      {R"({"A":true})", R"({"A":true,"B":true})", R"({"B":true})"},
      {R"({"A":true})", R"({"B":true})", R"({"A":null,"B":true})"},
      {R"({"A":true})", R"({"A":true})", "none"},
      {nullptr, R"({"A":true})", R"({"A":true})"},
      {"[1]", R"({"A":true})", R"({"A":true})"},
      {R"({"A":true})", nullptr, "none"},
      {R"({"A":true})", "not json", "none"},
      {R"({"19":1})", R"({"19":1.0})", "none"},
      {R"({"19":1})", R"({"19":true})", "none"},
      {R"({"r":{"rate":19,"x":1}})", R"({"r":{"rate":19,"x":2}})", R"({"r":{"x":2}})"},
      {R"({"r":{"rate":19}})", R"({"r":{"rate":19}})", "none"},
      {R"({"a":[1,2]})", R"({"a":[1,3]})", R"({"a":[1,3]})"},
      {R"({"a":null})", R"({"a":null})", "none"},
      {R"({})", R"({"a":null})", R"({"a":null})"},
  };
  for (const Case& c : cases) {
    // A null pointer must become an absent value, since building a QByteArray from it would give
    // an empty text instead.
    const auto bytes = [](const char* text) {
      return text ? std::optional<QByteArray>(QByteArray(text)) : std::nullopt;
    };
    EXPECT_EQ(json(jsonDiff(bytes(c.oldText), bytes(c.newText))), QString::fromUtf8(c.expected))
        << (c.oldText ? c.oldText : "none") << " -> " << (c.newText ? c.newText : "none");
  }
}

// An empty subclass, so that these tests get their own suite name while sharing the fixture's
// object context and insert().
class ChangeRecordWriting : public SyncRecordTest {};

TEST_F(ChangeRecordWriting, ValuesTakeTheirWireForms) {
  const QDateTime day = dateFromDays(20240331);
  const QDateTime created = QDateTime::fromMSecsSinceEpoch(1700000000900, QTimeZone::utc());
  struct Case {
    QString attribute;
    Value current;
    Value previous;
    QString expected;  // the record's JSON after adding the attribute
  };
  // A missing current value is sent as null, which clears the field on the other side, while
  // attributes that are never sent leave the record empty. The creation time is cut to whole
  // seconds, so 1700000000900 ms gives 1700000000, not 1700000001. Bytes outside JSON attributes
  // become URL-safe base64 without padding: FB FF splits into the six-bit groups 62, 63 and 60,
  // written as -_8.
  const std::vector<Case> cases = {
      {"gross", Value(Decimal::parse(u"12.5")), Value(), R"({"gross":12.5})"},
      {"gross", Value(Decimal(0)), Value(), R"({"gross":0})"},
      {"gross", Value(), Value(Decimal(3)), R"({"gross":null})"},
      {"date", Value(day), Value(), R"({"date":20240331})"},
      {"dateCreated", Value(created), Value(), R"({"created":1700000000})"},
      {"dateUpdated", Value(created), Value(), R"({})"},
      {"syncTime_", Value(int64_t{3}), Value(), R"({})"},
      {"uid", Value("u"), Value(), R"({})"},
      {"archived", Value(true), Value(false), R"({"hide":true})"},
      {"deleted_", Value(true), Value(false), R"({"_deleted":true})"},
      {"currencyCode", Value("EUR"), Value(), R"({"currency":"EUR"})"},
      {"tagsJson", Value(QByteArray(R"({"A":true,"B":true})")), Value(QByteArray(R"({"A":true})")),
       R"({"tags":{"B":true}})"},
      {"tagsJson", Value(QByteArray(R"({"A":true})")), Value(QByteArray(R"({"A":true})")), R"({})"},
      {"tagsJson", Value(), Value(QByteArray(R"({"A":true})")), R"({"tags":null})"},
      {"ocr", Value(QByteArray("\xfb\xff")), Value(), R"({"ocr":"-_8"})"},
  };
  for (const Case& c : cases) {
    // Each case starts with an empty record, so the expected text holds only what this one
    // attribute added.
    ValueObject change;
    SyncHistory history;
    addChangedAttribute(change, history, c.attribute, c.current, c.previous, 5, QStringLiteral("w"));
    EXPECT_EQ(json(Value(change)), c.expected) << c.attribute.toStdString();
  }
}

TEST_F(ChangeRecordWriting, BytesOutsideJsonAttributesAreLoggedAsErrors) {
  LogCapture log;
  ValueObject change;
  SyncHistory history;
  addChangedAttribute(change, history, QStringLiteral("ocr"), Value(QByteArray("x")), Value(), 1, QString());
  // The error does not stop the writing: the ocr case in the test above shows that the bytes still
  // reach the record.
  EXPECT_EQ(log.linesStartingWith(kLogError,
                                  QStringLiteral("🕵🏻‍♂️ Data should not be stored in sync: ocr"))
                .size(),
            1u);
}

// The writer notes each key under the name the reader consults: the attribute, and one
// entry per changed member of a JSON attribute.
TEST_F(ChangeRecordWriting, HistoryHasOneNamePerKeyWithItsWriter) {
  ValueObject change;
  SyncHistory history;
  addChangedAttribute(change, history, QStringLiteral("archived"), Value(true), Value(false), 7, "dev");
  // A is removed and B is added, so both get an entry; a removal needs its version and writer as
  // much as a new value does.
  addChangedAttribute(change, history, QStringLiteral("tagsJson"), Value(QByteArray(R"({"B":true})")),
                      Value(QByteArray(R"({"A":true})")), 7, "dev");
  // Equal JSON on both sides gives no difference, so no taxDetailsJson entry may appear.
  addChangedAttribute(change, history, QStringLiteral("taxDetailsJson"), Value(QByteArray(R"({"19":1})")),
                      Value(QByteArray(R"({"19":1})")), 7, "dev");
  // dateUpdated is left out of records, and so it must leave no history entry either.
  addChangedAttribute(change, history, QStringLiteral("dateUpdated"), Value(Clock::now()), Value(), 7, "dev");
  EXPECT_EQ(json(Value(history.entries())),
            QStringLiteral(R"({"archived":[7,"dev"],"tagsJson.A":[7,"dev"],"tagsJson.B":[7,"dev"]})"));
}

TEST_F(ChangeRecordWriting, HistoryAndVersionAreStoredOnTheRecord) {
  auto document = insert<DocumentSchema>();
  EXPECT_EQ(syncTime(*document), 0);
  EXPECT_TRUE(SyncHistory::of(*document).entries().empty());

  SyncHistory history;
  history.set(QStringLiteral("gross"), 4, QStringLiteral("abc"));
  // An empty writer is allowed and must come back as empty, with its version intact.
  history.set(QStringLiteral("notes"), 2, QString());
  history.storeInto(*document);
  setSyncTime(*document, 4);
  ASSERT_TRUE(qySaveAndHandleError(*moc_));

  // Built again from the document's own attribute, so the comparison covers both the storing and
  // the parsing.
  const SyncHistory read = SyncHistory::of(*document);
  EXPECT_EQ(read, history);
  EXPECT_EQ(read.entry(QStringLiteral("gross"))->writer, QStringLiteral("abc"));
  EXPECT_EQ(read.entry(QStringLiteral("notes"))->version, 2);
  EXPECT_TRUE(read.entry(QStringLiteral("notes"))->writer.isEmpty());
  EXPECT_EQ(syncTime(*document), 4);
}

TEST_F(ChangeRecordWriting, UnreadableHistoryReadsEmptyAndStrayEntriesCountAsNone) {
  auto document = insert<DocumentSchema>();
  LogCapture log;
  document->setSilentPrimitiveValue(QStringLiteral("syncHistory_"), Value(QByteArray("{not json")));
  EXPECT_TRUE(SyncHistory::of(*document).entries().empty());
  EXPECT_EQ(log.linesStartingWith(kLogWarning, QStringLiteral("Error syncHistory.get: ")).size(), 1u);
  // Reading must not overwrite the unreadable bytes; they stay on the document as they were.
  EXPECT_EQ(document->primitiveValue(QStringLiteral("syncHistory_")).toBytes(), QByteArray("{not json"));

  document->setSilentPrimitiveValue(QStringLiteral("syncHistory_"),
                                    Value(QByteArray(R"({"a":"100","b":[1],"c":[1,2],"d":100})")));
  const SyncHistory history = SyncHistory::of(*document);
  EXPECT_FALSE(history.entry(QStringLiteral("a")));
  EXPECT_FALSE(history.entry(QStringLiteral("b")));
  EXPECT_FALSE(history.entry(QStringLiteral("c")));
  // Also shows that the three bad entries do not make the whole history unreadable.
  EXPECT_EQ(history.entry(QStringLiteral("d"))->version, 100);
}

}  // namespace
}  // namespace qd::testing
