// The sidebar at library scale: 100 000 generated documents over five years with 300
// contacts, 40 categories and 60 tags. BM_GenerateContent builds the node list on a private
// child context (the render queue's work); BM_BadgeRefresh counts every badge, the record
// counts and the dock badge in a child context with unconfirmed documents shown, as the badge
// queue does after every change. BM_ForcedSwap hands a freshly built tree of the same library
// to the sidebar's controller and its outline on the main thread, as a forced update does.
// BM_FirstListPage opens the library's window (from finishLoading) until the document list
// has laid out its first 50 rows; BM_NodeSwitch shows all, a contact, a period and all again,
// each until its first rows are drawn, and counts the slowest switch; BM_SortByContact sorts
// the list by contact title, ascending and descending in turn.
// BM_SearchRefilter types a search into the window's field and waits until the list has
// drawn its first rows for it.
// The dashboard's two benchmarks are at the end.

#include "foundation/json.h"
#include "library/new_library/create_library.h"
#include "library/new_library/state_create.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "library_generator.h"
#include "model/document_schema.h"
#include "platform/store/context_operations.h"
#include "window/dashboard/dashboard_input.h"
#include "window/list/vx_document_list_view_controller.h"
#include "window/main_view_controller.h"
#include "window/sidebar/outline_view.h"
#include "window/sidebar/sidebar_model.h"
#include "window/sidebar/tree_controller.h"
#include "window/search/vx_data_search_predicate.h"
#include "window/sidebar/tree_factory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include <benchmark/benchmark.h>

namespace qd {
namespace {

// One generated library for every benchmark, opened as the application opens it.
VXLedraLibrary& benchLibrary() {
  static auto dir = std::make_unique<QTemporaryDir>();
  static std::shared_ptr<VXLedraLibrary> library = [] {
    VXMainViewController::install();
    VXDocumentListViewController::install();
    const QUrl url = QUrl::fromLocalFile(dir->filePath(QStringLiteral("Bench.quilldesk")));
    StateCreate defaults;
    createLibraryPackage(url, defaults.currency(), defaults.taxRates());
    std::shared_ptr<VXLedraLibrary> opened = VXLedraLibrary::create();
    if (opened->read(url)) qFatal("the benchmark library did not open");
    testing::generateLibrary(*opened->moc(), {.seed = 42, .documents = 100000, .contacts = 300, .categories = 40,
                                              .tags = 60, .years = 5, .varied = true});
    opened->handleDocumentsCount();
    // Closed, released and removed while the application object still exists: its modules
    // hold widgets and queues, and static destructors run after the logger's per-thread
    // state is gone (a library logs as it goes), which left the folder behind.
    qAddPostRoutine([] {
      library->close();
      library.reset();
      dir.reset();
    });
    return opened;
  }();
  return *library;
}

ObjectContext& library() { return *benchLibrary().moc(); }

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
      unconfirmed = factory.updateBadgeCounts(content, *child, true, {dock})[0];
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

// Serves the event loop until the list shows the node and has drawn its first rows.
VXDocumentListViewController* waitForList(VXLedraWindowController& window, const QString& uid) {
  auto* main = qobject_cast<VXMainViewController*>(window.mainViewController());
  VXDocumentListViewController* list = nullptr;
  while (!list || !list->treeObject() || list->treeObject()->uid() != uid) {
    QApplication::processEvents();
    if (main && main->treeController()) {
      main->treeController()->selectNodeByUID(uid);
      list = qobject_cast<VXDocumentListViewController*>(main->treeController()->destinationViewController());
    }
  }
  return list;
}

// Draws the visible rows now: each reads its record and lays out its marks.
void drawRows(VXDocumentListViewController& list) {
  list.tableView()->viewport()->repaint();
}

// The library's window from finishLoading, shown with room for 50 rows.
std::unique_ptr<VXLedraWindowController> openWindow() {
  auto window = std::make_unique<VXLedraWindowController>();
  window->setLibrary(benchLibrary().shared_from_this());
  window->libraryWindow()->resize(1200, 50 * 48 + 120);
  window->finishLoading();
  window->libraryWindow()->show();
  return window;
}

void BM_FirstListPage(benchmark::State& state) {
  benchLibrary();
  int rows = 0;
  for (auto _ : state) {
    std::unique_ptr<VXLedraWindowController> window = openWindow();
    VXDocumentListViewController* list = waitForList(*window, tree_uid::kAll);
    drawRows(*list);
    rows = list->arrayController()->model()->rowCount();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_FirstListPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NodeSwitch(benchmark::State& state) {
  std::unique_ptr<VXLedraWindowController> shown = openWindow();
  VXLedraWindowController& window = *shown;
  VXDocumentListViewController* list = waitForList(window, tree_uid::kAll);
  const TreeContent& content = qobject_cast<VXMainViewController*>(window.mainViewController())->treeContent();
  QString contact, period;
  forEachNode(content, [&](TreeObject& node) {
    if (contact.isEmpty() && node.kind() == TreeNodeKind::Contact && node.objectId()) contact = *node.uid();
    if (period.isEmpty() && node.kind() == TreeNodeKind::Journal && node.isLeaf() && node.predicate())
      period = *node.uid();
  });
  // The target holds for each switch, so the slowest one is reported beside the round.
  qint64 slowestSwitch = 0;
  for (auto _ : state)
    for (const QString& uid : {contact, period, tree_uid::kAll}) {
      QElapsedTimer switching;
      switching.start();
      drawRows(*(list = waitForList(window, uid)));
      slowestSwitch = std::max(slowestSwitch, switching.elapsed());
    }
  state.counters["slowest_switch_ms"] = static_cast<double>(slowestSwitch);
  state.SetLabel((contact + " " + period).toStdString());
}
BENCHMARK(BM_NodeSwitch)->Unit(benchmark::kMillisecond);

void BM_SortByContact(benchmark::State& state) {
  std::unique_ptr<VXLedraWindowController> shown = openWindow();
  VXLedraWindowController& window = *shown;
  VXDocumentListViewController* list = waitForList(window, tree_uid::kAll);
  list->doSortByProvider(nullptr);
  bool ascending = true;
  for (auto _ : state) {
    list->setSortAscending(ascending = !ascending);
    drawRows(*list);
  }
  list->doSortByDate(nullptr);
  list->doSortDescending(nullptr);
}
BENCHMARK(BM_SortByContact)->Unit(benchmark::kMillisecond);

const char* const kSearches[] = {"rent", "#tag", ">=100", "@firma", "müller 12,50"};

void BM_SearchRefilter(benchmark::State& state) {
  std::unique_ptr<VXLedraWindowController> shown = openWindow();
  VXLedraWindowController& window = *shown;
  VXDocumentListViewController* list = waitForList(window, tree_uid::kAll);
  const QString search = QString::fromUtf8(kSearches[state.range(0)]);
  int rows = 0;
  for (auto _ : state) {
    window.setSearchString(search);
    drawRows(*list);
    rows = list->arrayController()->model()->rowCount();
    state.PauseTiming();
    window.setSearchString(QString());
    state.ResumeTiming();
  }
  state.SetLabel(search.toStdString());
  state.counters["rows"] = rows;
}
BENCHMARK(BM_SearchRefilter)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qd

namespace qd {
namespace {

// The dashboard of "all" over the same library: BM_DashboardCapture is what a render takes
// from the 100 000 listed documents on the main thread as it starts (their ids, the settings
// and a child context); BM_DashboardCompute is the render queue's work: reading the
// documents' values and the tags in that context, then the statistics object and its JSON text.
std::vector<std::shared_ptr<DocumentSchema>> listedDocuments() {
  std::vector<std::shared_ptr<DocumentSchema>> documents;
  for (const RecordPtr& record :
       qyFetch(library(), DocumentSchema::kEntityName, std::nullopt).value_or(std::vector<RecordPtr>{}))
    documents.push_back(std::static_pointer_cast<DocumentSchema>(record));
  documents.resize(std::min<size_t>(documents.size(), 100000));
  return documents;
}

DashboardRequest dashboardRequest(const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                                  const DashboardLabels& labels) {
  return captureDashboardRequest(benchLibrary(), documents, QStringLiteral("All"), labels);
}

void BM_DashboardCapture(benchmark::State& state) {
  const std::vector<std::shared_ptr<DocumentSchema>> documents = listedDocuments();
  const DashboardLabels labels = DashboardLabels::localized();
  size_t captured = 0;
  for (auto _ : state) captured = dashboardRequest(documents, labels).documentIds.size();
  state.counters["listed"] = double(documents.size());
  state.counters["captured"] = double(captured);
}
BENCHMARK(BM_DashboardCapture)->Unit(benchmark::kMillisecond);

void BM_DashboardCompute(benchmark::State& state) {
  const std::vector<std::shared_ptr<DocumentSchema>> documents = listedDocuments();
  const DashboardLabels labels = DashboardLabels::localized();
  size_t counted = 0, length = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DashboardRequest request = dashboardRequest(documents, labels);
    state.ResumeTiming();
    if (!readDashboardInput(request)) state.SkipWithError("the documents could not be read");
    counted = request.input.documents.size();
    length = stableJSONString(dashboardStatistics(request.input).value_or(Value())).size();
  }
  state.counters["counted"] = double(counted);
  state.counters["json_chars"] = double(length);
}
BENCHMARK(BM_DashboardCompute)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qd
