// The record store at library scale: 100 000 documents with 3 KB of text each.
//
// The benchmarks run in order over one store file made by the first one: insert, open
// and first fetch, fetch of all live documents by date, counts per category, CONTAINS[cd]
// over the documents' text for a rare and a common word, and the filter bar's search forms.

#include "platform/store/context_operations.h"
#include "platform/store/sqlite_store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace qd {
namespace {

constexpr int kDocuments = 100000;
constexpr int kTextBytes = 3000;
constexpr int kBatch = 5000;
const char* const kRareWord = "Quittungsnummer";   // in one document of a thousand
const char* const kCommonWord = "rechnung";        // in about half of them

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// QUILLDESK_BENCH_STORE names a store file to use instead, kept after the run, so the read
// benchmarks can be repeated (--benchmark_filter) without inserting again.
QString storePath() {
  QString kept = qEnvironmentVariable("QUILLDESK_BENCH_STORE");
  return kept.isEmpty() ? folder().filePath("Library.sqlite") : kept;
}

// Words of a made-up language with a few German ones, drawn with a skewed frequency.
class TextMaker {
 public:
  TextMaker() {
    const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "te", "vi", "zo", "ber", "gen", "ung",
                                      "ter", "lich", "keit", "ä", "ö", "ü", "ß"};
    for (int i = 0; i < 3000; ++i) {
      QString word;
      int length = 2 + i % 3;
      for (int s = 0; s < length; ++s) word += QString::fromUtf8(kSyllables[(i * 7 + s * 13 + i / 19) % 19]);
      words_ << word;
    }
  }
  QString text(int index) {
    QString text;
    text.reserve(kTextBytes + 32);
    std::uniform_real_distribution<double> uniform(0, 1);
    if (index % 2 == 0) text += QString("Rechnung Nr. %1 ").arg(index);
    if (index % 1000 == 7) text += QString(kRareWord) + " " + QString::number(index) + " ";
    while (text.size() < kTextBytes) {
      double u = uniform(random_);
      text += words_[static_cast<int>(u * u * u * words_.size())];
      text += ' ';
    }
    return text;
  }

 private:
  QStringList words_;
  std::mt19937 random_{42};
};

void insertDocuments(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(storePath() + suffix);
    auto context = createManagedObjectContext(storePath());
    TextMaker maker;
    QDateTime start = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < kDocuments; ++i) {
      RecordPtr document = context->insertNewObject("DocumentSchema");
      document->setKVOPrimitiveValue("uid", QString("DOC%1").arg(i, 8, 10, QChar('0')));
      document->setKVOPrimitiveValue("title", QString("Document %1").arg(i));
      document->setKVOPrimitiveValue("deleted_", i % 50 == 0);
      document->setKVOPrimitiveValue("archived", i % 20 == 0);
      document->setKVOPrimitiveValue("date", start.addSecs(static_cast<int64_t>(i * 7919 % kDocuments) * 600));
      document->setKVOPrimitiveValue("gross", Decimal::fromParts(i * 37 % 100000, -2));
      document->setKVOPrimitiveValue("category", QString("CAT%1").arg(i % 12));
      document->setKVOPrimitiveValue("content", maker.text(i));
      if ((i + 1) % kBatch == 0) {
        if (!qySaveAndHandleError(*context)) state.SkipWithError("save failed");
        // An import keeps its undo; a benchmark of 100 000 inserts need not.
        context->undoManager()->removeAllActions();
      }
    }
  }
  state.counters["documents"] = kDocuments;
}
BENCHMARK(insertDocuments)->Unit(benchmark::kMillisecond)->Iterations(1);

std::vector<RecordPtr> fetchLiveByDate(ObjectContext& context) {
  auto records = qyFetch(context, "DocumentSchema", [](FetchRequest& request) {
    request.predicate = Predicate::format("(deleted_ <> TRUE AND archived <> TRUE)");
    request.sortDescriptors = {{"date", true}};
  });
  return records.value_or(std::vector<RecordPtr>{});
}

void openAndFetchLiveByDate(benchmark::State& state) {
  size_t fetched = 0;
  for (auto _ : state) {
    auto context = createManagedObjectContext(storePath());
    fetched = fetchLiveByDate(*context).size();
  }
  state.counters["records"] = fetched;
}
BENCHMARK(openAndFetchLiveByDate)->Unit(benchmark::kMillisecond)->Iterations(3);

ObjectContext& openContext() {
  static auto context = createManagedObjectContext(storePath());
  return *context;
}

void fetchLiveByDateWarm(benchmark::State& state) {
  size_t fetched = 0;
  for (auto _ : state) fetched = fetchLiveByDate(openContext()).size();
  state.counters["records"] = fetched;
}
BENCHMARK(fetchLiveByDateWarm)->Unit(benchmark::kMillisecond);

// The SQL part of the fetch alone: rows decoded into values, no records.
void storeRowsLiveByDate(benchmark::State& state) {
  auto store = SqliteStore::open(storePath(), ObjectModel::shared());
  const EntityDescription& entity = *store->model().entity(u"DocumentSchema");
  CompiledPredicate compiled =
      compilePredicate(Predicate::format("(deleted_ <> TRUE AND archived <> TRUE)"), entity);
  QString order = compileSortOrder({{"date", true}}, entity, store->model()).value();
  size_t rows = 0;
  for (auto _ : state) {
    std::lock_guard lock(store->writer().mutex);
    rows = store->selectRows(store->writer(), entity, compiled.where, order, 0, 0, nullptr)->size();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(storeRowsLiveByDate)->Unit(benchmark::kMillisecond);

void countPerCategory(benchmark::State& state) {
  size_t groups = 0;
  for (auto _ : state) {
    GroupedCountRequest request("DocumentSchema");
    request.predicate = Predicate::format("(deleted_ <> TRUE AND archived <> TRUE)");
    request.groupByKeys = {"category"};
    groups = openContext().execute(request, nullptr).value_or(std::vector<Value>{}).size();
  }
  state.counters["groups"] = groups;
}
BENCHMARK(countPerCategory)->Unit(benchmark::kMillisecond);

void containsWord(benchmark::State& state, const char* word) {
  Predicate predicate = Predicate::format("(deleted_ <> TRUE AND archived <> TRUE) AND content CONTAINS[cd] %@",
                                          {QString::fromUtf8(word).toUpper()});
  size_t matches = 0;
  for (auto _ : state) {
    auto records = qyFetch(openContext(), "DocumentSchema", predicate);
    matches = records ? records->size() : 0;
  }
  state.counters["matches"] = matches;
}
BENCHMARK_CAPTURE(containsWord, rare, kRareWord)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(containsWord, common, kCommonWord)->Unit(benchmark::kMillisecond);

void countContainsWord(benchmark::State& state, const char* word) {
  Predicate predicate = Predicate::format("(deleted_ <> TRUE AND archived <> TRUE) AND content CONTAINS[cd] %@",
                                          {QString::fromUtf8(word)});
  int64_t matches = 0;
  for (auto _ : state) matches = qyCount(openContext(), "DocumentSchema", predicate);
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(countContainsWord, common, kCommonWord)->Unit(benchmark::kMillisecond);

// The filter bar's forms over the documents' text and titles, each with a rare needle: those of
// three or more characters are narrowed by the trigram index, shorter ones by the index of
// characters and character pairs; BEGINSWITH and == over folded texts use the index on their
// start (and [c] or [d] fold only the rows an index lets through).
void searchForm(benchmark::State& state, const char* format, const char* needle) {
  Predicate predicate = Predicate::format(QString::fromUtf8(format), {QString::fromUtf8(needle)});
  size_t matches = 0;
  for (auto _ : state) {
    auto records = qyFetch(openContext(), "DocumentSchema", predicate);
    matches = records ? records->size() : 0;
  }
  state.counters["matches"] = matches;
}
BENCHMARK_CAPTURE(searchForm, contains_cd, "content CONTAINS[cd] %@", "QUITTUNGSNUMMER")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, contains_c, "content CONTAINS[c] %@", "QUITTUNGSNUMMER")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, contains_d, "content CONTAINS[d] %@", "Quittungsnummer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, beginswith_cd, "title BEGINSWITH[cd] %@", "DOCUMENT 9999")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, equal_cd, "title ==[cd] %@", "DOCUMENT 4242")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, contains_cd_short, "title CONTAINS[cd] %@", "T 9")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, contains_cd_two, "title CONTAINS[cd] %@", "t9")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, contains_cd_text_two, "content CONTAINS[cd] %@", "qz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, contains_cd_text_one, "content CONTAINS[cd] %@", "Q")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, contains_c_two, "title CONTAINS[c] %@", "T9")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, contains_d_two, "title CONTAINS[d] %@", "t9")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, beginswith_cd_two, "title BEGINSWITH[cd] %@", "DÖ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchForm, equal_cd_two, "title ==[cd] %@", "D9")->Unit(benchmark::kMillisecond);

// The forms with many matches as the document list asks for them, by their ids in date order:
// the search without the cost of making a record of every match.
void searchFormIds(benchmark::State& state, const char* format, const char* needle) {
  FetchRequest request("DocumentSchema");
  request.predicate = Predicate::format(QString::fromUtf8(format), {QString::fromUtf8(needle)});
  request.sortDescriptors = {{"date", true}};
  size_t matches = 0;
  for (auto _ : state) matches = openContext().fetchObjectIds(request, nullptr).value_or(std::vector<ObjectId>{}).size();
  state.counters["matches"] = matches;
}
BENCHMARK_CAPTURE(searchFormIds, contains_cd_short, "title CONTAINS[cd] %@", "T 9")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchFormIds, beginswith_cd_two, "title BEGINSWITH[cd] %@", "DÖ")->Unit(benchmark::kMillisecond);

// A fetch as a caller that reads every record uses it: each record's title read, in fetch
// order; by date as a list shows them, unsorted as exports and reports fetch them; with the
// values read on first use (the default) and read with the fetch (as such callers ask). Last,
// in a context of their own, so that the records they leave registered slow no other row.
void fetchLiveAndReadTitles(benchmark::State& state, bool byDate, bool valuesOnFirstUse) {
  auto context = createManagedObjectContext(storePath());
  size_t titled = 0;
  for (auto _ : state) {
    titled = 0;
    auto records = qyFetch(*context, "DocumentSchema", [&](FetchRequest& request) {
      request.predicate = Predicate::format("(deleted_ <> TRUE AND archived <> TRUE)");
      if (byDate) request.sortDescriptors = {{"date", true}};
      request.valuesOnFirstUse = valuesOnFirstUse;
    });
    for (const RecordPtr& record : records.value_or(std::vector<RecordPtr>{}))
      if (record->primitiveValue("title").isString()) ++titled;
  }
  state.counters["titled"] = titled;
}
BENCHMARK_CAPTURE(fetchLiveAndReadTitles, byDate, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fetchLiveAndReadTitles, unsorted, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fetchLiveAndReadTitles, byDateReadAtFetch, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fetchLiveAndReadTitles, unsortedReadAtFetch, false, false)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qd
