// VXTableView: the table of the document list and of the other tables in the forms.
//
// Every such table has a header menu in which the user shows and hides columns (one checkable
// item per column, hidden ones included, checked exactly for the shown ones), draws its data
// cells with digits of equal width so that amounts line up, moves its selection on commands
// sent while another control keeps the focus (the arrow keys of the search field), and asks its
// menu delegate for its context menu. A column can show a named image in its header.
// Main thread only.

#ifndef QUILLDESK_UIKIT_VX_TABLE_VIEW_H_
#define QUILLDESK_UIKIT_VX_TABLE_VIEW_H_

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include "uikit/form_loading.h"

namespace qd {

class VXMenuDelegate;

// Hides the column if it is shown, shows it if it is hidden.
void toggleColumnVisible(QTableView* table, int column);

// The font with digits of equal width: the font itself when its digits already have one
// advance (as in most interface fonts), else the fixed-pitch system font at the same size.
QFont tabularDigitsFont(const QFont& font);

// The header of VXTableView: shows the column's named image, 14 × 14, in front of its title.
class VXTableHeaderView : public QHeaderView {
  Q_OBJECT

 public:
  explicit VXTableHeaderView(QWidget* parent = nullptr);

  QString columnImageName(int column) const { return imageNames_.value(column); }
  // An image name that no image has shows nothing.
  void setColumnImageName(int column, const QString& imageName);

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

 private:
  QHash<int, QString> imageNames_;
};

class VXTableView : public QTableView, public FormAwakening {
  Q_OBJECT

 public:
  explicit VXTableView(QWidget* parent = nullptr);
  ~VXTableView() override;

  VXTableHeaderView* headerView() const { return header_; }

  // The menu of the column header, made again whenever the model's columns change.
  QMenu* headerMenu() const { return headerMenu_; }
  void configureHeaderMenu();
  // One item per column in column order, titled with the localised header text, toggling the
  // column; the item's data is the column. Owned by the caller.
  QMenu* buildHeaderMenu();
  // Checks the items of the shown columns; the header menu does so before it shows.
  void menuNeedsUpdate(QMenu* menu);

  // Not owned; held weakly when the delegate is a QObject.
  VXMenuDelegate* menuDelegate() const;
  void setMenuDelegate(VXMenuDelegate* delegate);
  // The context menu; the menu delegate replaces it on every context click.
  QMenu* menu() const { return menu_; }
  void setMenu(QMenu* menu) { menu_ = menu; }

  // The row whose selection moves: the current row when it is selected, else the first
  // selected row; -1 for none.
  int selectedRow() const;

  void setModel(QAbstractItemModel* model) override;
  void awakeFromForm() override;

 public Q_SLOTS:
  // Commit the window's editing, then select the row above (below); with no selection the
  // first row. On the first (last) row nothing changes.
  void doMoveUp(QObject* sender);
  void doMoveDown(QObject* sender);

 protected:
  void initViewItemOption(QStyleOptionViewItem* option) const override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void moveSelection(int step);
  void showHeaderMenu(const QPoint& position);

  VXTableHeaderView* header_;
  QPointer<QMenu> headerMenu_;
  QFont dataFont_;
  VXMenuDelegate* menuDelegate_ = nullptr;
  QPointer<QObject> menuDelegateObject_;  // set when the delegate is a QObject
  bool delegateIsObject_ = false;
  QPointer<QMenu> menu_;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_TABLE_VIEW_H_
