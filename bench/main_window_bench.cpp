// The sidebar at library scale: 100 000 generated documents over five years with 300
// contacts, 40 categories and 60 tags. BM_GenerateContent builds the node list on a private
// child context (the render queue's work); BM_BadgeRefresh counts every badge, the record
// counts and the dock badge in a child context with unconfirmed documents shown, as the badge
// queue does after every change. BM_ForcedSwap hands a freshly built tree of the same library
// to the sidebar's controller and its outline on the main thread, as a forced update does.
// BM_SearchRefilter reads the search text anew and fetches the live documents it selects,
// newest first, as the list does after every change of the search text.
// The dashboard's two benchmarks are at the end.

#include "foundation/json.h"
#include "library_generator.h"
#include "model/document_schema.h"
#include "platform/store/context_operations.h"
#include "window/dashboard/dashboard_statistics.h"
#include "window/sidebar/outline_view.h"
#include "window/sidebar/sidebar_model.h"
#include "window/sidebar/tree_controller.h"
#include "window/search/vx_data_search_predicate.h"
#include "window/sidebar/tree_factory.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace qd {
namespace {

ObjectContext& library() {
  static QTemporaryDir dir;
  static std::unique_ptr<ObjectContext> context = [] {
    auto made = createManagedObjectContext(dir.filePath(QStringLiteral("Library.sqlite")));
    testing::generateLibrary(*made, {.seed = 42, .documents = 100000, .contacts = 300, .categories = 40,
                                     .tags = 60, .years = 5, .varied = true});
    return made;
  }();
  return *context;
}

SidebarSettings settings() {
  SidebarSettings shown;
  shown.unsavedChanges = false;
  shown.showPayment = shown.showContact = shown.showCategory = shown.showTag = true;
  shown.showUnconfirmed = true;
  return shown;
}

void BM_GenerateContent(benchmark::State& state) {
  ObjectContext& main = library();
  VXTreeFactory factory;
  size_t nodes = 0;
  for (auto _ : state) {
    std::unique_ptr<ObjectContext> child = main.newChildContext();
    child->performAndWait([&] {
      TreeContent content = factory.generateContent(*child, settings());
      nodes = 0;
      forEachNode(content, [&](TreeObject&) { ++nodes; });
    });
  }
  state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_GenerateContent)->Unit(benchmark::kMillisecond);

void BM_BadgeRefresh(benchmark::State& state) {
  ObjectContext& main = library();
  VXTreeFactory factory;
  const TreeContent content = factory.generateContent(main, settings());
  const Predicate dock = Predicate::format(
      QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE) AND (confirmed == nil OR confirmed == false)"));
  int64_t unconfirmed = 0;
  for (auto _ : state) {
    std::unique_ptr<ObjectContext> child = main.newChildContext();
    child->performAndWait([&] {
      unconfirmed = qyCount(*child, QStringLiteral("DocumentSchema"), dock);
      factory.updateBadgeCounts(content, *child, true);
    });
    factory.updateBadges(content);
  }
  state.counters["unconfirmed"] = double(unconfirmed);
  state.counters["counts"] = double(factory.badgeCounts().size());
}
BENCHMARK(BM_BadgeRefresh)->Unit(benchmark::kMillisecond);

void BM_ForcedSwap(benchmark::State& state) {
  ObjectContext& main = library();
  VXTreeFactory factory;
  // Two builds of the same library: equal uids, distinct nodes, as each rebuild gives.
  const TreeContent builds[2] = {factory.generateContent(main, settings()), factory.generateContent(main, settings())};
  VXOutlineView outline;
  outline.resize(240, 600);
  VXTreeController controller;
  controller.setTreeView(&outline);
  controller.setContent(builds[1]);
  outline.show();
  controller.selectNodeByUID(tree_uid::kAll);
  size_t swaps = 0;
  for (auto _ : state) controller.setContent(builds[swaps++ % 2]);
  size_t nodes = 0;
  forEachNode(builds[0], [&](TreeObject&) { ++nodes; });
  state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_ForcedSwap)->Unit(benchmark::kMillisecond);

const char* const kSearches[] = {"rent", "#tag", ">=100", "@firma", "müller 12,50"};

void BM_SearchRefilter(benchmark::State& state) {
  ObjectContext& main = library();
  const QString search = QString::fromUtf8(kSearches[state.range(0)]);
  size_t rows = 0;
  for (auto _ : state) {
    FetchRequest request(QStringLiteral("DocumentSchema"));
    request.predicate = Predicate::format(QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE)"))
                            .andWith(*VXDataSearchPredicate().predicateFromSearchString(search));
    request.sortDescriptors = {{QStringLiteral("date"), false}};
    rows = qyFetchRequest(main, request).value_or(std::vector<RecordPtr>{}).size();
  }
  state.SetLabel(search.toStdString());
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SearchRefilter)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qd

namespace qd {
namespace {

// The dashboard of "all" over the same library: BM_DashboardCapture copies the values of the
// 100 000 listed documents out of their records on the main thread, as a render starts;
// BM_DashboardCompute makes the statistics object and its JSON text from them, the render
// queue's work.
std::vector<std::shared_ptr<DocumentSchema>> listedDocuments() {
  std::vector<std::shared_ptr<DocumentSchema>> documents;
  for (const RecordPtr& record :
       qyFetch(library(), DocumentSchema::kEntityName, std::nullopt).value_or(std::vector<RecordPtr>{}))
    documents.push_back(std::static_pointer_cast<DocumentSchema>(record));
  documents.resize(std::min<size_t>(documents.size(), 100000));
  return documents;
}

void BM_DashboardCapture(benchmark::State& state) {
  const std::vector<std::shared_ptr<DocumentSchema>> documents = listedDocuments();
  size_t captured = 0;
  for (auto _ : state) captured = captureDashboardDocuments(documents, library(), false).size();
  state.counters["listed"] = double(documents.size());
  state.counters["counted"] = double(captured);
}
BENCHMARK(BM_DashboardCapture)->Unit(benchmark::kMillisecond);

void BM_DashboardCompute(benchmark::State& state) {
  DashboardInput input;
  input.currency = QStringLiteral("EUR");
  input.locale = QStringLiteral("en_US");
  input.labels = DashboardLabels::localized();
  input.documents = captureDashboardDocuments(listedDocuments(), library(), false);
  input.tags = captureDashboardTags(library());
  size_t length = 0;
  for (auto _ : state) length = stableJSONString(dashboardStatistics(input).value_or(Value())).size();
  state.counters["counted"] = double(input.documents.size());
  state.counters["json_chars"] = double(length);
}
BENCHMARK(BM_DashboardCompute)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qd
