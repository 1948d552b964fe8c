// A child context reads on its own thread while the main context saves: the store gives it a
// read-only connection of its own where the file allows one, and every read must still see
// one saved state with the main context's unsaved rows over it, never parts of two.

#include "platform/store/sqlite_store.h"
#include "platform/store/writer_first_mutex.h"
#include "store_fixture.h"

#include <QFile>
#include <QTest>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <shared_mutex>

namespace qd {
namespace {

constexpr int kDocuments = 120;
constexpr int kRounds = 40;

QString roundTitle(int round) { return QString("Round %1").arg(round); }
QString documentUid(int index) { return QString("D%1").arg(index, 3, 10, QLatin1Char('0')); }

// What one read of the child saw: the distinct titles and how many documents it found.
struct Observation {
  std::set<QString> titles;
  size_t found = 0;
};

FetchRequest documents(const QString& key, const QString& prefix) {
  FetchRequest request("DocumentSchema");
  request.predicate = Predicate::compare(key, ComparisonOperator::BeginsWith, prefix);
  return request;
}

FetchRequest titled() { return documents("title", "Round "); }

using Read = std::function<std::optional<Observation>(ObjectContext&, const std::vector<ObjectId>& kept)>;

// The titles of the records a fetch gives, read as the records are used.
Read fetching(FetchRequest request, bool valuesOnFirstUse) {
  request.valuesOnFirstUse = valuesOnFirstUse;
  return [request](ObjectContext& context, const std::vector<ObjectId>&) -> std::optional<Observation> {
    auto records = context.execute(request, nullptr);
    if (!records) return std::nullopt;
    Observation seen;
    for (const RecordPtr& record : *records) seen.titles.insert(record->primitiveValue("title").toString());
    seen.found = records->size();
    return seen;
  };
}

// One way of reading through a context, and how many documents a consistent answer finds;
// `kept` are the object ids of the documents that every round keeps.
struct ReadForm {
  const char* name;
  Read read;
  size_t found;
};

const ReadForm kReadForms[] = {
    // The predicate reads what the main context changes: its unsaved rows are judged one by one.
    {"FetchJudgingUnsavedRows", fetching(titled(), false), kDocuments + 1},
    // SQL selects, and the unsaved values are laid over the stored rows.
    {"FetchOverlayingStoredRows", fetching(FetchRequest("DocumentSchema"), false), kDocuments + 1},
    // More records than a fetch reads at once: between saves they read their values on first
    // use, a group at a time, the stored rows first and the unsaved values laid over them after.
    {"ValuesReadOnFirstUse", fetching(documents("uid", "D"), true), kDocuments},
    {"Count",
     [](ObjectContext& context, const std::vector<ObjectId>&) -> std::optional<Observation> {
       auto n = context.count(titled(), nullptr);
       if (!n) return std::nullopt;
       return Observation{{}, size_t(*n)};
     },
     kDocuments + 1},
    {"OrderedIds",
     [](ObjectContext& context, const std::vector<ObjectId>&) -> std::optional<Observation> {
       FetchRequest request = titled();
       request.sortDescriptors = {{"title", true, SortDescriptor::Comparison::Plain, {}, {}}};
       auto ids = context.fetchObjectIds(request, nullptr);
       if (!ids) return std::nullopt;
       return Observation{{}, ids->size()};
     },
     kDocuments + 1},
    // The listed records' values in one pass, without making records.
    {"ValuesOfListedRecords",
     [](ObjectContext& context, const std::vector<ObjectId>& kept) -> std::optional<Observation> {
       Observation seen;
       const bool ok = context.readValues("DocumentSchema", kept, {"title"},
                                          [&](size_t, std::vector<Value>& values) {
                                            seen.titles.insert(values[0].toString());
                                            ++seen.found;
                                          },
                                          nullptr);
       if (!ok) return std::nullopt;
       return seen;
     },
     kDocuments},
};

enum class StoreKind { File, InMemory };

class ChildReadsTest : public ::testing::TestWithParam<std::tuple<ReadForm, StoreKind>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const bool file = std::get<1>(GetParam()) == StoreKind::File;
    store_ = SqliteStore::open(file ? dir_.filePath("Library.sqlite") : QString(":memory:"), ObjectModel::shared());
    // A store in memory cannot have a second connection: it must read through its one.
    ASSERT_EQ(store_->hasReader(), file);
    context_ = std::make_unique<ObjectContext>(store_);
    for (int i = 0; i < kDocuments; ++i) {
      RecordPtr document = context_->insertNewObject("DocumentSchema");
      document->setKVOPrimitiveValue("uid", documentUid(i));
      documents_.push_back(document);
      ids_.push_back(document->objectId());
    }
    editRound(1);
    ASSERT_FALSE(context_->save());
  }
  void TearDown() override {
    context_.reset();
    store_.reset();
  }

  // Every kept document takes the round's title; the round's new document replaces the
  // previous round's.
  void editRound(int round) {
    RecordPtr added = context_->insertNewObject("DocumentSchema");
    added->setKVOPrimitiveValue("uid", QString("A%1").arg(round));
    added->setKVOPrimitiveValue("title", roundTitle(round));
    for (const RecordPtr& document : documents_) document->setKVOPrimitiveValue("title", roundTitle(round));
    if (added_) context_->deleteObject(added_);
    added_ = added;
  }

  QTemporaryDir dir_;
  std::shared_ptr<SqliteStore> store_;
  std::unique_ptr<ObjectContext> context_;
  std::vector<RecordPtr> documents_;
  std::vector<ObjectId> ids_;
  RecordPtr added_;
};

// The main context saves round after round, changing, adding and deleting the rows the
// child reads, while the child reads in a loop. Edits are made while the child does not read
// (a read during them sees some of a round's edits, rightly), so every read must find one
// round: the same title on every document, the round's new document and not the one before,
// and never a round before one it has seen.
TEST_P(ChildReadsTest, EveryReadDuringSavesSeesOneRound) {
  const ReadForm& form = std::get<0>(GetParam());
  auto child = context_->newChildContext();
  WriterFirstMutex editing;
  std::atomic<bool> stop = false;
  std::atomic<int> reads = 0;
  std::atomic<bool> failed = false;
  std::vector<std::string> faults;  // the child's, read once it has stopped
  const auto fault = [&](std::string what) {
    faults.push_back(std::move(what));
    failed = true;
  };
  child->perform([&] {
    int lastRound = 0;
    while (!stop && faults.size() < 5) {
      std::shared_lock notEditing(editing);
      const std::optional<Observation> seen = form.read(*child, ids_);
      notEditing.unlock();
      ++reads;
      if (!seen) {
        fault("the read failed");
        continue;
      }
      if (seen->found != form.found)
        fault("found " + std::to_string(seen->found) + " documents, not " + std::to_string(form.found));
      if (seen->titles.empty()) continue;
      const QString title = *seen->titles.begin();
      const int round = title.mid(QString("Round ").size()).toInt();
      if (seen->titles.size() != 1 || !title.startsWith("Round "))
        fault(std::to_string(seen->titles.size()) + " titles at once, the first " + title.toStdString());
      else if (round < lastRound)
        fault("round " + std::to_string(round) + " after round " + std::to_string(lastRound));
      lastRound = std::max(lastRound, round);
    }
  });
  for (int round = 2; round <= kRounds && !failed; ++round) {
    {
      std::lock_guard noRead(editing);
      editRound(round);
    }
    ASSERT_FALSE(context_->save());
    // The child reads between the saves too, and at least once before the next round.
    const int before = reads;
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads > before || failed; }, 30000));
  }
  stop = true;
  child->performAndWait([] {});
  EXPECT_TRUE(faults.empty()) << faults.front();
  EXPECT_GE(reads, kRounds - 1);
}

INSTANTIATE_TEST_SUITE_P(ReadForms, ChildReadsTest,
                         ::testing::Combine(::testing::ValuesIn(kReadForms),
                                            ::testing::Values(StoreKind::File, StoreKind::InMemory)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == StoreKind::File ? "File" : "InMemory");
                         });

// The writer closes after the reader: the last connection checkpoints the file and removes its
// log, which the reader, read-only, could not.
TEST_F(StoreTest, AStoreWhoseChildrenReadLeavesNoLogWhenClosed) {
  for (int i = 0; i < 50; ++i) insertDocument(QString("U%1").arg(i), "saved");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  auto child = context_->newChildContext();
  size_t found = 0;
  child->performAndWait([&] {
    auto records = child->execute(FetchRequest("DocumentSchema"), nullptr);
    found = records ? records->size() : 0;
  });
  EXPECT_EQ(found, 50u);
  child.reset();
  context_.reset();
  EXPECT_FALSE(QFile::exists(path() + "-wal"));
}

}  // namespace
}  // namespace qd
