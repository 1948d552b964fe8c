// The search predicates read derived keys (the contact's, category's and tags' titles) that
// the records compute in memory and the store compiles to SQL of its own. On a generated
// library both must select the same documents for every search a user may type.

#include <gtest/gtest.h>

#include "library_generator.h"
#include "library_test_support.h"
#include "model/document_schema.h"
#include "platform/kit/dates.h"
#include "platform/store/context_operations.h"
#include "platform/store/sql_predicate.h"
#include "window/filter/vx_filter_view_controller.h"
#include "window/search/vx_data_search_predicate.h"

#include <map>
#include <set>

namespace qd::testing {
namespace {

// A record's values, each key read once: the library does not change while it is searched.
class CachedRecord : public KeyValueSource {
 public:
  explicit CachedRecord(RecordPtr record) : record_(std::move(record)) {}
  // The first read of a key path asks the record and keeps the answer; later reads come from the
  // map. With 300 searches over thousands of records, the derived titles are thus computed once
  // per record. A change made to the record after the first read would not be seen.
  Value valueForKeyPath(const QString& keyPath) const override {
    auto it = values_.find(keyPath);
    if (it == values_.end()) it = values_.emplace(keyPath, record_->valueForKeyPath(keyPath)).first;
    return it->second;
  }
  QString uid() const { return valueForKeyPath(QStringLiteral("uid")).toString(); }

 private:
  RecordPtr record_;
  // Mutable because the const read above fills it.
  mutable std::map<QString, Value> values_;
};

// splitmix64, for the random searches.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // Steps the state and reduces the mixed value to 0 to n - 1. The remainder is taken unsigned, so
  // the result can't be negative. n must be positive: zero would divide by zero.
  int below(int n) {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<int>((z ^ (z >> 31)) % static_cast<uint64_t>(n));
  }

 private:
  uint64_t state_;
};

const char* const kTableAndEdges[] = {
    "100", "=100", ">=1.000,50", ">=1,000.50", "+50", "+50,00", "<=-50", "<=-50.00", "abc", "-abc",
    "\"office rent\"", "#rent", "@acme", "$fuel", "contact:acme", "co:acme", "person:acme", "cat:fuel",
    "-tags:rent", "date:2024", "foo:bar", "/paid", "0", "   ", "rent 100", "#Rent", "#re", "-#rent", "#2024",
    "contact:#x", "abc12", "-abc12", "=0", "-0", "a:b:c", "\"hinweis: bezahlt\"", "contact:\"acme corp\"",
    "\"rente", "Contact:acme", "12abc", " 12abc", "-<=50", "<=", "+", "-", "\"\"", "tag:", "#"};

// Pieces of random searches: words of the generated texts and titles, numbers, prefixes, domains.
const char* const kPieces[] = {
    "rent", "miete", "Müller", "muller", "MÜLLER", "büro", "buro", "straße", "café", "cafe", "Office", "fuel",
    "#rent", "#miete", "#2024", "#öl", "#ol", "@firma", "@acme", "@müller", "@#x", "$fuel", "$büro", "$reise",
    "tags:rent", "tag:projekt ä", "t:steuer", "category:miete", "ca:porto", "payee:stadtwerke", "p:telekom",
    "co:zeta", "-#rent", "-@acme", "-$fuel", "-abc", "-0", "12,50", "12.50", "100", "=100", ">=100", "<50",
    ">2.024,00", "+10", "-10", "<=-12,5", "=1000,50", "abc", "0", "2024", "x:y", "/paid", "\"12,50 rent\"",
    "\"Firma Müller\"", "rechnung", "RECHNUNG", "invoice", "gebühr", "gebuhr", "zahlung", "usd", "CHF", "eur",
    "rentner", "quittung", "kaffee", "tankstelle", "ä", "ö", "e", "re", "12abc", "abc12"};

// Builds the same 300 searches on each run, since the seed is fixed: first the table as it stands,
// then each piece alone, then random combinations until the list is full. Should the two fixed
// lists ever outgrow 300, the loop would add nothing and the size check in the test would fail.
QStringList searchStrings() {
  QStringList searches;
  for (const char* s : kTableAndEdges) searches << QString::fromUtf8(s);
  Random random(36);
  for (const char* piece : kPieces) searches << QString::fromUtf8(piece);
  while (searches.size() < 300) {
    QStringList tokens;
    // One to three pieces: the count is drawn once, in the loop's initializer.
    for (int n = 1 + random.below(3); n > 0; --n) {
      QString token = QString::fromUtf8(kPieces[random.below(std::size(kPieces))]);
      // About one token in four is upper-cased as a whole, prefix included: "tags:rent" becomes
      // "TAGS:RENT".
      if (random.below(4) == 0) token = token.toUpper();
      tokens << token;
    }
    // About one search in five has two blanks between its tokens, so that runs of blanks are
    // covered too.
    searches << tokens.join(random.below(5) == 0 ? QStringLiteral("  ") : QStringLiteral(" "));
  }
  return searches;
}

class SearchDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = openLibrary(package_);
    ASSERT_TRUE(library_ && library_->moc());
    generateLibrary(*library_->moc(), {.seed = 36, .documents = 5000, .varied = true});
    // Fetched without a predicate, and kept for the whole test, so that the searches share the
    // cached values.
    const auto documents = qyFetch(*library_->moc(), DocumentSchema::kEntityName, std::nullopt);
    ASSERT_TRUE(documents);
    for (const RecordPtr& record : *documents) records_.emplace_back(record);
  }
  void TearDown() override {
    // SetUp may have stopped at its first assertion with no library opened.
    if (library_) library_->close();
  }

  // A missing predicate selects every record, as a fetch without one does.
  std::set<QString> inMemory(const std::optional<Predicate>& predicate) const {
    std::set<QString> uids;
    for (const CachedRecord& record : records_)
      if (!predicate || predicate->evaluate(record)) uids.insert(record.uid());
    return uids;
  }

  // Only the store's SQL: the uids read from the stored rows, never a record made.
  std::set<QString> inStore(const std::optional<Predicate>& predicate) {
    ObjectContext& moc = *library_->moc();
    // Compiled here only to look at the remainder; the requests below take the predicate itself. A
    // remainder would mean that SQL alone can't decide the search, and the comparison with memory
    // would lose its point. The description is read only when the check fails, when there is a
    // remainder to describe.
    const CompiledPredicate compiled =
        compilePredicate(predicate, *moc.model().entity(u"DocumentSchema"));
    EXPECT_FALSE(compiled.remainder) << compiled.remainder->description().toStdString();
    StoredValuesRequest request{QString(DocumentSchema::kEntityName)};
    request.predicate = predicate;
    request.keys = {QStringLiteral("uid")};
    std::set<QString> uids;
    StoreError error;
    // The request names a single key, so row[0] is the uid.
    EXPECT_TRUE(moc.execute(request, [&](const std::vector<Value>& row) { uids.insert(row[0].toString()); }, &error))
        << error.message.toStdString();
    FetchRequest counted{QString(DocumentSchema::kEntityName)};
    counted.predicate = predicate;
    // The count is a second way through the store and must agree with the rows. A failed count
    // becomes -1, which no set size equals. Rows repeating a uid would collapse in the set and
    // could show up here as a difference.
    EXPECT_EQ(moc.count(counted, &error).value_or(-1), static_cast<int64_t>(uids.size()));
    return uids;
  }

  TestPackage package_;
  std::shared_ptr<VXLedraLibrary> library_;
  std::vector<CachedRecord> records_;
};

TEST_F(SearchDifferentialTest, SearchesSelectTheSameDocumentsInMemoryAndInTheStore) {
  const QStringList searches = searchStrings();
  ASSERT_EQ(searches.size(), 300);
  int narrowing = 0;
  for (const QString& search : searches) {
    SCOPED_TRACE(search.toStdString());
    const std::optional<Predicate> predicate = VXDataSearchPredicate().predicateFromSearchString(search);
    // Searches such as "foo:bar" or blanks alone yield no condition, so there is nothing to
    // compare.
    if (!predicate) continue;
    const std::set<QString> expected = inMemory(predicate);
    EXPECT_EQ(inStore(predicate), expected) << predicate->description().toStdString();
    // Counts the searches that select some documents but not all. Two empty or two full sets would
    // agree even if a condition were ignored.
    if (!expected.empty() && expected.size() < records_.size()) ++narrowing;
  }
  // The generated texts must give the searches something to tell apart.
  EXPECT_GT(narrowing, 200);
}

// Every item of every menu of the filter bar, alone and with a search.
TEST_F(SearchDifferentialTest, FilterBarPredicatesSelectTheSameDocumentsInMemoryAndInTheStore) {
  // Holds the clock at 86,340 seconds (23 hours 59 minutes) past the given date, so that filters
  // built from the current time don't depend on the day the test runs.
  Clock::setNowForTesting(dateWithYear(2024, 11, 20).addSecs(23 * 3600 + 59 * 60));
  VXFilterViewController bar;
  bar.view();
  bar.setRepresentedObject(TreeObject::make(TreeNodeKind::Plain, QStringLiteral("All")));
  int filters = 0;
  for (VXFilterButton* button :
       {bar.buttonPeriod(), bar.buttonCategory(), bar.buttonContact(), bar.buttonTag(), bar.buttonAmount()}) {
    for (QAction* item : button->filterMenu()->actions()) {
      const std::optional<Predicate> filter = button->filterOfItem(item);
      // Menu items that carry no filter are skipped and not counted.
      if (!filter) continue;
      ++filters;
      SCOPED_TRACE(filter->description().toStdString());
      EXPECT_EQ(inStore(filter), inMemory(filter));
      // Joins the menu's filter with a search that has a plain word and a negated tag. The parsed
      // search is dereferenced unchecked, so this text must go on yielding a predicate.
      const Predicate searched =
          filter->andWith(*VXDataSearchPredicate().predicateFromSearchString(QStringLiteral("rent -#miete")));
      EXPECT_EQ(inStore(searched), inMemory(searched));
    }
  }
  // The pinned time would otherwise leak into later tests of the same process. The checks in the
  // loop are EXPECTs, which carry on after a failure, so this line is still reached.
  Clock::resetForTesting();
  // Period (16), categories, contacts and tags (the titled live ones) and features (9).
  EXPECT_GT(filters, 16 + 9 + 20);
}

}  // namespace
}  // namespace qd::testing
