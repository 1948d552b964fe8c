/*
 * Posts the notification that selects a sidebar node, with "filter/recent" as the node and a null
 * sender, so it names no library.
 */
#include "import/pasteboard/recent_imports.h"

#include "platform/kit/notification_center.h"
#include "uikit/vx_window.h"
#include "library/window/vx_ledra_window_controller.h"

namespace qd {

void selectRecentImports() {
  NotificationCenter::defaultCenter().post(kShouldSelectTreeNodeNotification, nullptr,
                                           {{QStringLiteral("object"), QStringLiteral("filter/recent")}});
}

}  // namespace qd
