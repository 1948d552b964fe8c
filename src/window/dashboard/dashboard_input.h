// What one render of the dashboard takes from the open library on the main thread: the
// object ids of the listed documents with a child context to read them in, the currency, the
// net switch and how dates and currencies are read, with the labels localised once per
// dashboard. The render queue then reads the snapshots and the tags in that context.

#ifndef QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_INPUT_H_
#define QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_INPUT_H_

#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "window/dashboard/dashboard_statistics.h"

#include <memory>
#include <vector>

namespace qd {

inline const QString kDashboardAmountsNetKey = QStringLiteral("lDashboardAmountsNet");

// The library's lDashboardAmountsNet (false without a device record) and sPaymentDateSignificant.
bool dashboardAmountsNet(VXLedraLibrary& library);
bool paymentDateSignificant(VXLedraLibrary& library);
// How the library's documents are read now; main thread.
DashboardReading dashboardReading(VXLedraLibrary& library);

struct DashboardRequest {
  DashboardInput input;  // its documents and tags come from readDashboardInput
  std::vector<ObjectId> documentIds;
  DashboardReading reading;
  // A child of the library's context; dropped once read, as it must go before its parent.
  std::unique_ptr<ObjectContext> context;
};

// Main thread; the library has its context.
DashboardRequest captureDashboardRequest(VXLedraLibrary& library,
                                         const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                                         const QString& title, DashboardLabels labels);
// The snapshots and the tags of the request, read in its context, which is then dropped;
// false when the store could not answer. Any thread.
bool readDashboardInput(DashboardRequest& request);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_INPUT_H_
