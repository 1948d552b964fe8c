/*
 * Connects the report window to open libraries and to the File menu. installReport registers a
 * factory for VXReport modules and a menu command; the command looks up the library's module with
 * of() and passes it the documents from reportableDocuments. The module creates its controller on
 * first use and keeps it, so later reports reuse the same window and settings.
 */
#include "export/vx_report.h"

#include "export/vx_report_controller.h"
#include "library/vx_ledra_library.h"
#include "library/window/file_menu_commands.h"
#include "library/window/vx_library_window.h"
#include "model/record_filters.h"
#include "platform/store/context_operations.h"
#include "uikit/localize.h"

#include <QMenu>

#include <algorithm>

namespace qd {

// The controller, and with it the window, goes while the module still has its library.
VXReport::~VXReport() {
  reportController_.reset();
  setLibrary(nullptr);
}

// The lock makes two first calls share one controller. The library is passed on only at creation,
// which is when the stored settings are loaded.
VXReportController* VXReport::reportController() {
  std::lock_guard lock(mutex_);
  if (!reportController_) {
    reportController_ = std::make_unique<VXReportController>();
    reportController_->setLibrary(library());
  }
  return reportController_.get();
}

// window() must come first: setDocuments renders at once, and render() does nothing until the
// window's column table exists.
bool VXReport::reportForPositions(const ExportDocuments& documents, QWidget* parentWindow) {
  VXReportController* controller = reportController();
  controller->window();
  controller->setDocuments(documents);
  controller->showAsSheet(parentWindow);
  return true;
}

std::shared_ptr<VXReport> VXReport::of(const VXLedraLibrary& library) {
  for (const std::shared_ptr<VXLedraUtil>& module : library.modules())
    if (auto report = std::dynamic_pointer_cast<VXReport>(module)) return report;
  return nullptr;
}

// Without a context, or when the fetch fails, the result is empty.
ExportDocuments reportableDocuments(VXLedraLibrary& library) {
  ExportDocuments documents;
  if (!library.moc()) return documents;
  const std::vector<RecordPtr> records =
      qyFetchReadingAll(*library.moc(), QStringLiteral("DocumentSchema"), Predicate::format(kLiveFilter)).value_or(std::vector<RecordPtr>{});
  for (const RecordPtr& record : records)
    if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) documents.push_back(std::move(document));
  // A dated document precedes an undated one; equal dates fall back to the uid, so the order does
  // not depend on the fetch.
  std::sort(documents.begin(), documents.end(), [](const auto& a, const auto& b) {
    const QDateTime da = a->primitiveValue(QStringLiteral("date")).toDate();
    const QDateTime db = b->primitiveValue(QStringLiteral("date")).toDate();
    if (da.isValid() != db.isValid()) return da.isValid();
    if (da != db) return da < db;
    return a->uid() < b->uid();
  });
  return documents;
}

void installReport() {
  // The static initializer runs once, so a repeated call adds no second factory or menu command.
  static const bool installed = [] {
    VXLedraLibraryBase::registerModuleFactory([] { return std::make_shared<VXReport>(); });
    registerFileMenuCommand([](QMenu& menu, QWidget* window, const std::shared_ptr<VXLedraLibrary>& library) {
      QAction* report = menu.addAction(localize(QStringLiteral("Report…")));
      report->setObjectName(QStringLiteral("doReport"));
      // The menu action holds the library weakly and so does not keep a closed one alive.
      std::weak_ptr<VXLedraLibrary> weak = library;
      QObject::connect(report, &QAction::triggered, &menu, [weak, window, report] {
        // The document list reports its selection, else what it lists; without a list, the library.
        auto* libraryWindow = qobject_cast<VXLibraryWindow*>(window);
        if (libraryWindow && libraryWindow->sendActionToTarget(QByteArrayLiteral("doReport"), report)) return;
        std::shared_ptr<VXLedraLibrary> open = weak.lock();
        if (!open) return;
        if (std::shared_ptr<VXReport> module = VXReport::of(*open))
          module->reportForPositions(reportableDocuments(*open), window);
      });
    });
    return true;
  }();
  (void)installed;
}

}  // namespace qd
