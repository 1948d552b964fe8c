// The store answers text comparisons from its indexes (trigrams, characters and character pairs,
// the start of each folded text) and the records answer them by folding in memory. On a
// generated library both must select the same documents for every operator, folding, attribute
// and needle: pieces of the stored texts at their start, middle and end, and edge needles.

#include "library_generator.h"
#include "model_fixture.h"

#include <set>

namespace qd {
namespace {

class TextSearchDifferentialTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    testing::generateLibrary(moc(), {.seed = 54, .documents = 400, .varied = true});
    auto documents = qyFetch(moc(), DocumentSchema::kEntityName, std::nullopt);
    ASSERT_TRUE(documents);
    documents_ = std::move(*documents);
  }

  std::set<QString> inMemory(const Predicate& predicate) const {
    std::set<QString> uids;
    for (const RecordPtr& record : documents_)
      if (predicate.evaluate(*record)) uids.insert(record->primitiveValue(QStringLiteral("uid")).toString());
    return uids;
  }

  std::set<QString> inStore(const Predicate& predicate) {
    StoredValuesRequest request{QString(DocumentSchema::kEntityName)};
    request.predicate = predicate;
    request.keys = {QStringLiteral("uid")};
    std::set<QString> uids;
    StoreError error;
    EXPECT_TRUE(moc().execute(request, [&](const std::vector<Value>& row) { uids.insert(row[0].toString()); }, &error))
        << error.message.toStdString();
    return uids;
  }

  // Pieces of one, two, three and five characters at the start, the middle and the end of some
  // stored texts of the attribute, upper-cased every other time.
  QStringList piecesOf(const QString& attribute) const {
    QStringList pieces;
    for (size_t i = 0; i < documents_.size(); i += 37) {
      const QString text = documents_[i]->primitiveValue(attribute).toString();
      if (text.isEmpty()) continue;
      for (int length : {1, 2, 3, 5}) {
        if (text.size() < length) continue;
        pieces << text.left(length) << text.mid(text.size() / 2, length) << text.right(length);
      }
    }
    for (qsizetype i = 0; i < pieces.size(); i += 2) pieces[i] = pieces[i].toUpper();
    return pieces;
  }

  std::vector<RecordPtr> documents_;
};

TEST_F(TextSearchDifferentialTest, IndexedComparisonsSelectWhatTheRecordsSelect) {
  const QStringList edges = {"ß", "ẞ", "SS", "ü", "Ü", "u\u0308", "\u0308", " ", "e ", "é", "o", "Ö"};
  int matching = 0;
  for (const char* attribute : {"title", "content", "notes", "name"}) {
    QStringList needles = piecesOf(attribute) + edges;
    needles.removeDuplicates();
    for (const char* op : {"CONTAINS", "BEGINSWITH", "ENDSWITH", "=="}) {
      for (const char* options : {"", "[c]", "[d]", "[cd]"}) {
        const QString format = QString("%1 %2%3 %@").arg(attribute, op, options);
        for (const QString& needle : needles) {
          const Predicate predicate = Predicate::format(format, {needle});
          const std::set<QString> expected = inMemory(predicate);
          EXPECT_EQ(inStore(predicate), expected) << format.toStdString() << " " << needle.toStdString();
          if (!expected.empty()) ++matching;
        }
      }
    }
  }
  // The needles are taken from the texts, so most comparisons must find something.
  EXPECT_GT(matching, 1000);
}

}  // namespace
}  // namespace qd
