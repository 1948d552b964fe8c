// What one render of the dashboard takes from the open library on the main thread: the
// snapshots of the counted documents, the tags, the currency and the net switch, with the
// labels localised once per dashboard.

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

// Main thread; the library has its context.
DashboardInput captureDashboardInput(VXLedraLibrary& library,
                                     const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                                     const QString& title, DashboardLabels labels);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_INPUT_H_
