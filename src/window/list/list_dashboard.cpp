/*
 * Feeds the dashboard from the list controller through callbacks that query it on each call, so a
 * later selection is picked up without setting a new source.
 */
#include "window/list/list_dashboard.h"

#include "window/list/vx_document_list_array_controller.h"

#include <QPointer>

namespace qd {

void ListDashboardViewController::setRepresentedObject(const QVariant& object) {
  VXDashboardViewController::setRepresentedObject(object);
  QPointer<VXDocumentListArrayController> list = object.value<VXDocumentListArrayController*>();
  // A variant that holds no such controller also gives null here and clears the source.
  if (!list) {
    setSource(std::nullopt);
    return;
  }
  setSource(DashboardSource{.documents = [list] { return list ? list->currentDocuments() : DocumentList(); },
                            .title = [list] { return list ? list->title() : QString(); },
                            .documentIds = [list] { return list ? list->currentObjectIds() : std::vector<ObjectId>(); }});
}

}  // namespace qd
