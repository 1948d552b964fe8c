/*
 * Shows the export or report columns as a two-column table and lets the user reorder and hide
 * them. The controller holds the entries, and the model reads and edits them there without a copy
 * of its own. A drag runs from mimeData, which notes the source row, through dropMimeData to
 * moveEntry, which builds the new order and passes it to setContent. That resets the model and
 * tells the delegate, whereas a checkbox edits its entry directly and leaves the delegate out.
 */
#include "export/vx_columns_config_view_controller.h"

#include "export/export_columns.h"
#include "foundation/logger.h"
#include "library/vx_ledra_library.h"
#include "uikit/localize.h"
#include "uikit/vx_table_view.h"

#include <QDataStream>
#include <QHeaderView>
#include <QIODevice>
#include <QMimeData>

namespace qd {

namespace {

constexpr int kHiddenColumn = 0;
constexpr int kTitleColumn = 1;

}  // namespace

ColumnsConfigModel::ColumnsConfigModel(VXColumnsConfigViewController* controller)
    : QAbstractTableModel(controller), controller_(controller) {}

int ColumnsConfigModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(controller_->columns().size());
}

int ColumnsConfigModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant ColumnsConfigModel::data(const QModelIndex& index, int role) const {
  const ValueArray& content = controller_->columns();
  if (!index.isValid()) return {};
  // An index can lie past the end of the entries; it is logged and answered with an empty value
  // instead of reading outside the array.
  if (index.row() >= static_cast<int>(content.size())) {
    LumoLogger::log().warn(QStringLiteral("Object missing row %1 of %2").arg(index.row()).arg(content.size()));
    return {};
  }
  const Value& entry = content[static_cast<size_t>(index.row())];
  if (index.column() == kHiddenColumn && role == Qt::CheckStateRole)
    return isHiddenExportColumn(entry) ? Qt::Checked : Qt::Unchecked;
  if (index.column() == kTitleColumn && (role == Qt::DisplayRole || role == Qt::EditRole))
    return entry[QStringLiteral("title")].toString();
  return {};
}

QVariant ColumnsConfigModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == kHiddenColumn ? localize(QStringLiteral("Hidden")) : localize(QStringLiteral("Column"));
}

bool ColumnsConfigModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  ValueArray& content = controller_->mutableContent();
  if (!index.isValid() || index.column() != kHiddenColumn || role != Qt::CheckStateRole ||
      index.row() >= static_cast<int>(content.size()))
    return false;
  content[static_cast<size_t>(index.row())].insert(QStringLiteral("hidden"),
                                                   value.toInt() == Qt::Checked);
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags ColumnsConfigModel::flags(const QModelIndex& index) const {
  // The invalid index stands for the table itself. Since it accepts drops and the rows below do
  // not, a drop can land between rows but not on one.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  if (index.column() == kHiddenColumn) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QMimeData* ColumnsConfigModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  int first = indexes.first().row();
  // With whole rows selected, the same row arrives once for each cell, so row 2 comes as two
  // indexes and the minimum is 2.
  for (const QModelIndex& index : indexes) first = std::min(first, index.row());
  QByteArray rows;
  QDataStream stream(&rows, QIODevice::WriteOnly);
  stream << first;
  // The drop takes its source from here, not from the stream; the data in the stream serves to
  // mark the drag by its format.
  dragSource_ = first;
  auto* data = new QMimeData;
  data->setData(kColumnsPasteboardType, rows);
  return data;
}

bool ColumnsConfigModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                         const QModelIndex& parent) const {
  // Qt passes row -1 for a drop that is not between rows. A row equal to the row count is a drop
  // after the last entry and is allowed.
  return data && data->hasFormat(kColumnsPasteboardType) && dragSource_ && row >= 0 && !parent.isValid();
}

bool ColumnsConfigModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                      const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  const int source = *dragSource_;
  // Cleared so that one drag can move an entry once; the next mimeData call sets it again.
  dragSource_.reset();
  controller_->moveEntry(source, row);
  return true;
}

VXColumnsConfigViewController::VXColumnsConfigViewController(QObject* parent)
    : VXViewController(parent), model_(new ColumnsConfigModel(this)) {}

void VXColumnsConfigViewController::setColumns(const std::optional<Value>& saved) {
  std::shared_ptr<VXLedraLibrary> owner = library();
  // Without a library the catalogue is still built, from the default currency and an empty second
  // field.
  const ExportLibrary facts = owner ? ExportLibrary::of(*owner) : ExportLibrary{VXLedraLibrary::currency(), {}};
  setConfiguration(mergedExportColumns(exportColumnCatalogue(facts), saved));
}

void VXColumnsConfigViewController::setConfiguration(const ValueArray& columns) {
  initialized_ = false;
  setContent(columns);
}

void VXColumnsConfigViewController::setContent(const ValueArray& content) {
  content_ = content;
  model_->reset();
  // setConfiguration clears the flag, so the content it brings in sets it again and returns before
  // the delegate is told.
  if (!initialized_) {
    initialized_ = true;
    return;
  }
  if (delegate_) delegate_->didChangeColConfig(content_);
}

void VXColumnsConfigViewController::moveEntry(int source, int dropRow) {
  const int size = static_cast<int>(content_.size());
  if (source < 0 || source >= size || dropRow < 0 || dropRow > size) return;
  ValueArray moved = content_;
  // Inserting first shifts the original by one when it lies at or behind the drop row. In A B C D,
  // moving 0 to 3 gives A B C A D, and erasing 0 leaves B C A D; moving 3 to 1 gives A D B C D,
  // and erasing 4 leaves A D B C. Dropping an entry beside itself keeps the order but still goes
  // through setContent.
  moved.insert(moved.begin() + dropRow, content_[static_cast<size_t>(source)]);
  moved.erase(moved.begin() + (source < dropRow ? source : source + 1));
  setContent(moved);
}

QWidget* VXColumnsConfigViewController::loadView() {
  auto* table = new VXTableView;
  table->setObjectName(QStringLiteral("columnsTable"));
  // setModel takes no ownership; the model belongs to the controller and can outlive the table.
  table->setModel(model_);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setDragEnabled(true);
  table->setAcceptDrops(true);
  table->setDropIndicatorShown(true);
  table->setDragDropMode(QAbstractItemView::DragDrop);
  // moveEntry already does the whole move, so the drag runs as a copy and the view has no source
  // row to remove afterwards.
  table->setDefaultDropAction(Qt::CopyAction);
  table->setDragDropOverwriteMode(false);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->resizeColumnToContents(kHiddenColumn);
  tableView_ = table;
  return table;
}

}  // namespace qd
