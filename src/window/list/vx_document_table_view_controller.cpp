#include "window/list/vx_document_table_view_controller.h"

#include "library/vx_ledra_library.h"

#include <QHeaderView>

namespace qd {

void VXDocumentTableViewController::configureTable(VXTableView* table) {
  table->verticalHeader()->hide();
  table->setColumnHidden(DocumentListModel::DocumentColumn, true);
  table->horizontalHeader()->setSectionsMovable(true);
  // Titled once, when the table is made: a later change of the currency shows in the next one.
  std::shared_ptr<VXLedraLibrary> library = this->library();
  arrayController()->model()->setCurrencyCode(library ? library->libraryCurrencyCode() : VXLedraLibrary::currency());
  table->configureHeaderMenu();
}

}  // namespace qd
