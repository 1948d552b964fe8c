// Document days in outward JSON are calendar days: read from the text's own date part,
// written as that day, kept through a round trip. CTest runs these tests again with TZ set
// to zones east and west of UTC (tests/model/CMakeLists.txt).

#include "model_fixture.h"

#include "foundation/json.h"
#include "model/document_display_values.h"
#include "platform/kit/dates.h"

namespace qd {
namespace {

class DocumentDayTest : public ModelTest {
 protected:
  std::shared_ptr<DocumentSchema> imported(const Value& object) {
    auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    document->fromJSONObject(object);
    return document;
  }
};

TEST_F(DocumentDayTest, ADayTextGivesTheDayOfItsOwnDatePart) {
  const std::pair<const char*, int> cases[] = {
      {"2025-03-19T00:00:00.000Z", 20250319},       // written by this writer, or UTC midnight of another tool
      {"2025-03-18T23:00:00.000Z", 20250318},       // the day it says, not the day in Berlin
      {"2025-03-19T23:30:00-05:00", 20250319},      // a late evening west of UTC
      {"2025-03-19T00:30:00+13:00", 20250319},      // an early morning east of UTC
      {"2025-03-30T00:00:00Z", 20250330},           // Europe's change to summer time
      {"2025-09-28T00:00:00.000Z", 20250928},       // New Zealand's change to summer time
      {"2024-02-29T12:00:00.5+00:00", 20240229},
  };
  for (const auto& [text, day] : cases) {
    const auto document = imported(Value{{"date", text}, {"datePayment", text}});
    ASSERT_TRUE(dayDate(*document)) << text;
    EXPECT_EQ(days(*dayDate(*document)), day) << text;
    EXPECT_EQ(*dayDate(*document), dayStart(*dayDate(*document))) << text << ": stored as its day";
    ASSERT_TRUE(document->date("paymentDate")) << text;
    EXPECT_EQ(document->date("paymentDate"), dayDate(*document)) << text << ": the payment date is a day too";
  }
  EXPECT_FALSE(imported(Value{{"date", "2025-03-19"}})->date("date")) << "a date text has its time and zone";
}

TEST_F(DocumentDayTest, ADayIsWrittenAsItsCalendarDay) {
  const std::pair<QDateTime, const char*> cases[] = {
      {QDateTime(QDate(2025, 3, 19), QTime(0, 0)), "2025-03-19T00:00:00.000Z"},
      {QDateTime(QDate(2025, 3, 19), QTime(23, 59)), "2025-03-19T00:00:00.000Z"},
      {QDateTime(QDate(2025, 3, 30), QTime(12, 0)), "2025-03-30T00:00:00.000Z"},
      {QDateTime(QDate(2025, 9, 28), QTime(3, 0)), "2025-09-28T00:00:00.000Z"},
  };
  for (const auto& [local, text] : cases) {
    auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    setDayDate(*document, local);
    document->setValue("paymentDate", local);
    const Value json = document->toJSONObject();
    EXPECT_EQ(json["date"], Value(text)) << local.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(json["datePayment"], Value(text)) << local.toString(Qt::ISODate).toStdString();
  }
}

TEST_F(DocumentDayTest, ARoundTripThroughJSONTextKeepsEveryDay) {
  const int dayNumbers[] = {20240101, 20240229, 20250309, 20250330, 20250406, 20250928, 20251026, 20251102, 20251231};
  for (const int day : dayNumbers) {
    auto original = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    setDayDate(*original, dateFromDays(day));
    original->setValue("paymentDate", dateFromDays(day).addSecs(13 * 3600));
    const std::optional<Value> read = parseJSON(stableJSONString(original->toJSONObject()).toUtf8());
    ASSERT_TRUE(read);
    const auto copy = imported(*read);
    ASSERT_TRUE(dayDate(*copy)) << day;
    EXPECT_EQ(days(*dayDate(*copy)), day);
    EXPECT_EQ(days(copy->date("paymentDate").value_or(QDateTime())), day);
    EXPECT_EQ(stableJSONString(copy->toJSONObject()["date"]), stableJSONString(original->toJSONObject()["date"]));
  }
}

}  // namespace
}  // namespace qd
