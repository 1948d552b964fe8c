/*
 * Runs the dashboard's own steps in one go on the calling thread and returns the result as text.
 * Both dumps start from one fetch of the live documents that are not marked deleted. The
 * statistics then pass through a captured request and its child context, while the VAT list is
 * read straight from the library's context. If that read fails, the result is empty.
 */
#include "window/dashboard/dashboard_dump.h"

#include "foundation/json.h"
#include "library/property_list.h"
#include "platform/store/context_operations.h"
#include "uikit/localize.h"
#include "window/dashboard/dashboard_input.h"
#include "window/dashboard/vat_return.h"
#include "window/sidebar/sidebar_predicates.h"

namespace qd {

namespace {

// The list of "all": its node's predicate and the list's "(deleted_ <> TRUE)".
std::vector<std::shared_ptr<DocumentSchema>> allDocuments(VXLedraLibrary& library) {
  std::vector<std::shared_ptr<DocumentSchema>> documents;
  if (!library.moc()) return documents;
  const auto records = qyFetchReadingAll(*library.moc(), DocumentSchema::kEntityName,
                               livePredicate().andWith(notDeletedPredicate()));
  // A failed fetch counts as an empty list, so both functions then work on no documents. Records
  // of another class are skipped.
  for (const RecordPtr& record : records.value_or(std::vector<RecordPtr>{}))
    if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) documents.push_back(std::move(document));
  return documents;
}

}  // namespace

QString dashboardDumpJSON(VXLedraLibrary& library) {
  DashboardRequest request = captureDashboardRequest(library, allDocuments(library), localize(QStringLiteral("All")),
                                                     DashboardLabels::localized());
  if (!readDashboardInput(request)) return {};
  return stableJSONString(dashboardStatistics(request.input).value_or(Value()));
}

QByteArray vatDumpPropertyList(VXLedraLibrary& library) {
  if (!library.moc()) return {};
  const std::optional<std::vector<DashboardDocument>> documents =
      readDashboardDocuments(*library.moc(), objectIdsOf(allDocuments(library)), dashboardReading(library));
  return documents ? writePropertyList(vatReturn(*documents)) : QByteArray();
}

}  // namespace qd
