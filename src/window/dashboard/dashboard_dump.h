// What the dashboard shows for the node "all" without a selection, as text: the statistics
// JSON (--dump-dashboard) and the VAT hand-off's property list (--dump-vat), made by the
// functions the dashboard uses. Main thread; the library is open.

#ifndef QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_DUMP_H_
#define QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_DUMP_H_

#include "library/vx_ledra_library.h"

#include <QByteArray>
#include <QString>

namespace qd {

QString dashboardDumpJSON(VXLedraLibrary& library);
QByteArray vatDumpPropertyList(VXLedraLibrary& library);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_DUMP_H_
