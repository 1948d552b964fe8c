// VXColumnsConfigViewController: the table in which the user orders the export or report
// columns by dragging and switches them on and off ("hidden" checkboxes).
//
// The owner sets the stored configuration with setColumns(); that first content never
// reaches the delegate, every reorder after it does. Switching a checkbox changes the entry
// in place; the owner reads columns() when it is done. Main thread only.

#ifndef QUILLDESK_EXPORT_VX_COLUMNS_CONFIG_VIEW_CONTROLLER_H_
#define QUILLDESK_EXPORT_VX_COLUMNS_CONFIG_VIEW_CONTROLLER_H_

#include "platform/kit/value.h"
#include "uikit/vx_view_controller.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include <optional>

namespace qd {

// The pasteboard type of dragged column rows; only drags inside the table carry it.
inline const QString kColumnsPasteboardType = QStringLiteral("de.pentrel.ledra.internal.columns");

class VXColumnsConfigDelegate {
 public:
  virtual ~VXColumnsConfigDelegate() = default;
  virtual void didChangeColConfig(const ValueArray& columns) = 0;
};

class VXColumnsConfigViewController;

// The rows of the table: column 0 the "hidden" checkbox, column 1 the title.
class ColumnsConfigModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ColumnsConfigModel(VXColumnsConfigViewController* controller);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
  QStringList mimeTypes() const override { return {kColumnsPasteboardType}; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  // Only between rows (not onto one) and only rows of this table.
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  void reset() { beginResetModel(), endResetModel(); }

 private:
  VXColumnsConfigViewController* controller_;
  mutable std::optional<int> dragSource_;
};

class VXColumnsConfigViewController : public VXViewController {
  Q_OBJECT

 public:
  explicit VXColumnsConfigViewController(QObject* parent = nullptr);

  void setDelegate(VXColumnsConfigDelegate* delegate) { delegate_ = delegate; }
  // The catalogue of the controller's library merged with the saved configuration.
  void setColumns(const std::optional<Value>& saved);
  // A new configuration: shown without telling the delegate.
  void setConfiguration(const ValueArray& columns);
  // Shows the entries; tells the delegate unless this is the first content since
  // setConfiguration.
  void setContent(const ValueArray& content);
  const ValueArray& columns() const { return content_; }
  ValueArray& mutableContent() { return content_; }

  QTableView* tableView() const { return tableView_; }
  ColumnsConfigModel* model() const { return model_; }

  // The drag of the entry at source ended between rows above dropRow: it is inserted there.
  void moveEntry(int source, int dropRow);

 protected:
  QWidget* loadView() override;

 private:
  VXColumnsConfigDelegate* delegate_ = nullptr;
  ValueArray content_;
  bool initialized_ = false;
  ColumnsConfigModel* model_;
  QPointer<QTableView> tableView_;
};

}  // namespace qd

#endif  // QUILLDESK_EXPORT_VX_COLUMNS_CONFIG_VIEW_CONTROLLER_H_
