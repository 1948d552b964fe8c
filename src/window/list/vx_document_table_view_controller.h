// VXDocumentTableViewController: the document list as a table with columns (date, provider,
// title, category, gross, the amount, net and tax in the library's currency, payment date,
// reference) on the same model, selection and commands as the list. The stored sort order is
// neither read on load nor applied on a node change; the sort commands still set and store it.
// Main thread only.

#ifndef QUILLDESK_WINDOW_LIST_VX_DOCUMENT_TABLE_VIEW_CONTROLLER_H_
#define QUILLDESK_WINDOW_LIST_VX_DOCUMENT_TABLE_VIEW_CONTROLLER_H_

#include "window/list/vx_document_list_view_controller.h"

namespace qd {

class VXDocumentTableViewController : public VXDocumentListViewController {
  Q_OBJECT

 public:
  using VXDocumentListViewController::VXDocumentListViewController;

  bool isLeftSide() const override { return false; }

 protected:
  void configureTable(VXTableView* table) override;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_VX_DOCUMENT_TABLE_VIEW_CONTROLLER_H_
