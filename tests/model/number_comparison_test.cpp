// Numbers at the edges: JSON numbers no Decimal or double holds, and integers against doubles
// near 2^53, where a double no longer holds every integer (the in-memory evaluation of a
// filter must give the rows the SQL store gives).

#include "model_fixture.h"

#include "foundation/json.h"

#include <set>

namespace qd {
namespace {

class NumberComparisonTest : public ModelTest {};

TEST(JSONNumbers, ANumberBeyondEveryRangeIsAnErrorNotZero) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"title": "big", "size": 1e100000})", false},
      {"[-1e100000]", false},
      {"[1e400]", true},  // a Decimal holds it; the amount check of documents refuses it
      {"[1.5e300]", true},
  };
  for (const auto& [text, read] : cases) {
    JSONParseError error;
    EXPECT_EQ(parseJSON(QByteArray(text), &error).has_value(), read) << text;
    if (!read) {
      EXPECT_EQ(error.message, "number out of range") << text;
    }
  }
}

TEST_F(NumberComparisonTest, IntegersAndDoublesCompareExactlyInMemoryAsInSQL) {
  constexpr int64_t kTwoTo53 = int64_t{1} << 53;
  const int64_t codes[] = {kTwoTo53 - 1, kTwoTo53, kTwoTo53 + 1, kTwoTo53 + 2};
  for (const int64_t code : codes) {
    auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    document->setValue("statusCode", Value(code));
    document->setValue("title", QString::number(code));
  }
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  reopen();
  const auto documents = all<DocumentSchema>(moc());
  ASSERT_EQ(documents.size(), 4u);
  const char* formats[] = {"statusCode > %@", "statusCode == %@", "statusCode < %@", "statusCode >= %@",
                           "statusCode != %@"};
  const double bounds[] = {static_cast<double>(kTwoTo53), static_cast<double>(kTwoTo53) + 0.5, 9.3e18, -9.3e18};
  for (const char* format : formats) {
    for (const double bound : bounds) {
      const Predicate predicate = Predicate::format(QString::fromLatin1(format), {Value(bound)});
      std::set<QString> inSQL, inMemory;
      for (const auto& document : all<DocumentSchema>(moc(), predicate)) inSQL.insert(document->title());
      for (const auto& document : documents)
        if (predicate.evaluate(*document)) inMemory.insert(document->title());
      EXPECT_EQ(inMemory, inSQL) << format << " with " << QString::number(bound, 'g', 17).toStdString();
    }
  }
}

}  // namespace
}  // namespace qd
