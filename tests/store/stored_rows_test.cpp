/*
 * Checks that two ways of reading the same stored data agree. The first test saves three
 * documents, runs one request through visitStoredRows and again through execute, gathers both
 * results by uid and compares them, next to checks of the raw accessors against the values that
 * were set. The second test needs no store: it hands literal texts to compactKeyListMembers and,
 * where one is accepted, compares the members with what jsonKeyListValue gives for the same text.
 */
#include "platform/store/compact_key_list.h"
#include "platform/store/entity_model.h"
#include "store_fixture.h"

#include <map>

namespace qd {
namespace {

using StoredRowsTest = StoreTest;

// The raw row and the Value row of the same pass agree, and each raw accessor gives the column's
// stored form: null, text bytes (also an empty text, which is no null), blob bytes, Date
// milliseconds, Bool and condition flags, the row number.
TEST_F(StoredRowsTest, EachColumnComesInItsStoredFormAndAsTheValueRowHasIt) {
  const QDateTime date = QDateTime::fromMSecsSinceEpoch(1715083200123, Qt::UTC);
  RecordPtr full = insertDocument("full", QString::fromUtf8("Müller Rechnung"));
  full->setKVOPrimitiveValue("date", Value(date));
  full->setKVOPrimitiveValue("confirmed", Value(true));
  full->setKVOPrimitiveValue("tagsJson", Value(QByteArray(R"({"t1":true})")));
  // Only the uid is set, so the other four requested columns are NULL. The next document has an
  // empty title and a stored false instead, which must stay distinct from NULL.
  insertDocument("bare");
  RecordPtr empty = insertDocument("empty", QString(""));
  empty->setKVOPrimitiveValue("confirmed", Value(false));
  ASSERT_TRUE(qySaveAndHandleError(*context_));

  StoredValuesRequest request("DocumentSchema");
  request.keys = {"uid", "title", "date", "confirmed", "tagsJson"};
  request.conditions = {Predicate::format("confirmed == TRUE")};
  request.rowNumbers = true;
  struct Seen {
    bool titleNull, dateNull, confirmedNull, tagsNull, matches;
    std::string title, tags;
    int64_t date, rowNumber;
    bool confirmed;
    std::vector<Value> values;
  };
  std::map<std::string, Seen> seen;
  StoreError error;
  ASSERT_TRUE(context_->visitStoredRows(
      request,
      [&](const StoredRowView& row) {
        // Five keys, one condition and the row number make seven columns, at 0 to 4, 5 and 6. A
        // failing ASSERT here leaves the lambda, not the test.
        ASSERT_EQ(row.size(), 7u);
        std::vector<Value> values;
        for (size_t i = 0; i < row.size(); ++i) values.push_back(row.value(i));
        // The initializers follow the member order of Seen, not the column order. date and
        // rowNumber are both int64_t, so swapping them would still compile.
        seen[std::string(row.bytes(0))] = {row.isNull(1), row.isNull(2), row.isNull(3), row.isNull(4), row.flag(5),
                                           std::string(row.bytes(1)), std::string(row.bytes(4)), row.integer(2),
                                           row.integer(6), row.flag(3), values};
      },
      &error))
      << error.message.toStdString();
  std::map<std::string, std::vector<Value>> valueRows;
  ASSERT_TRUE(context_->execute(
      request, [&](const std::vector<Value>& row) { valueRows[row[0].toString().toStdString()] = row; }, &error));

  // Checked before the lookups below, because operator[] adds a zeroed entry for a uid that is
  // missing.
  ASSERT_EQ(seen.size(), 3u);
  const Seen& f = seen["full"];
  EXPECT_FALSE(f.titleNull || f.dateNull || f.confirmedNull || f.tagsNull);
  EXPECT_EQ(f.title, "Müller Rechnung");
  EXPECT_EQ(f.date, date.toMSecsSinceEpoch());
  EXPECT_TRUE(f.confirmed);
  EXPECT_TRUE(f.matches);
  EXPECT_EQ(f.tags, R"({"t1":true})");
  EXPECT_EQ(f.rowNumber, full->objectId().row);
  const Seen& b = seen["bare"];
  EXPECT_TRUE(b.titleNull && b.dateNull && b.confirmedNull && b.tagsNull);
  // A NULL column reads as empty bytes and as 0, so among the raw accessors isNull is what tells
  // it from a stored empty text.
  EXPECT_EQ(b.title, "");
  EXPECT_EQ(b.date, 0);
  EXPECT_FALSE(b.matches);
  const Seen& e = seen["empty"];
  EXPECT_FALSE(e.titleNull);
  EXPECT_EQ(e.title, "");
  EXPECT_FALSE(e.confirmedNull);
  EXPECT_FALSE(e.confirmed);
  EXPECT_FALSE(e.matches);

  for (const auto& [uid, row] : seen) {
    SCOPED_TRACE(uid);
    EXPECT_EQ(row.values, valueRows[uid]);
    EXPECT_TRUE(row.values[5].isBool());
    EXPECT_TRUE(row.values[6].isInt());
  }
  // Agreement alone would also hold if both passes converted a column wrongly in the same way, so
  // two values are compared with what was stored.
  EXPECT_EQ(seen["full"].values[2], Value(date));
  EXPECT_TRUE(seen["bare"].values[1].isNone());
}

// Texts the fast reading accepts give exactly the members the JSON reading gives; any other
// text is left to the JSON reading.
TEST(CompactKeyListTest, AcceptedTextsGiveTheJsonReadingsMembers) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"", true},
      {"{}", true},
      {R"({"a":true})", true},
      {R"({"a":false})", true},
      {R"({"a":true,"b":false,"c":true})", true},
      {R"({"":true,"tag000012s42":true})", true},
      {R"({"b":true,"a":true})", false},   // out of order
      {R"({"a":true,"a":true})", false},   // twice
      {R"({ "a":true})", false},           // spaced
      {R"({"a": true})", false},
      {R"({"a\"b":true})", false},         // escaped
      {"{\"\xc3\xa4\":true}", false},      // not ASCII
      {R"({"a":1})", false},               // no Boolean
      {R"({"a":true,"b":null})", false},
      {R"({"a":tru})", false},
      {R"({"a":true)", false},
      {R"({"a":true}x)", false},
      {R"({"a":true,})", false},
      {R"({,"a":true})", false},
      {R"({"a"})", false},
      {R"({"a:true})", false},
      {R"(["a"])", false},
      {"{", false},
      {"true", false},
  };
  // Reused without being cleared here: members left over from an accepted text would show up as
  // extra ones in the next comparison.
  std::vector<std::string_view> members;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const bool accepted = compactKeyListMembers(c.text, members);
    EXPECT_EQ(accepted, c.accepted);
    if (!accepted) continue;
    ValueArray fast;
    for (std::string_view member : members) fast.push_back(Value(QString::fromUtf8(member.data(), qsizetype(member.size()))));
    EXPECT_EQ(Value(fast), jsonKeyListValue(Value(QByteArray(c.text))));
  }
}

}  // namespace
}  // namespace qd
