/*
 * Extends the Qt table with a header menu for hiding columns, a data font with even digits, a
 * delegated context menu and selection moves driven from outside. The header menu is rebuilt
 * whenever the model or its columns change, because each item carries a fixed column number, while
 * its check marks are refreshed only when it is about to show. The data font is cached and follows
 * the widget's font. Delegate and menus are held in ways that survive their destruction by others
 * where Qt can track them.
 */
#include "uikit/vx_table_view.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMenu>
#include <QStyleOptionHeader>

#include "uikit/end_editing.h"
#include "uikit/localize.h"
#include "uikit/named_icon.h"
#include "uikit/vx_menu_delegate.h"

namespace qd {

namespace {

constexpr int kHeaderImageSize = 14;

bool digitsHaveOneAdvance(const QFont& font) {
  const QFontMetricsF metrics(font);
  const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
  for (char digit = '1'; digit <= '9'; ++digit) {
    if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero) return false;
  }
  return true;
}

}  // namespace

void toggleColumnVisible(QTableView* table, int column) {
  table->setColumnHidden(column, !table->isColumnHidden(column));
}

QFont tabularDigitsFont(const QFont& font) {
  if (digitsHaveOneAdvance(font)) return font;
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A font sized in pixels reports a point size of -1, so its pixel size is carried over instead.
  // Only the size is taken from the original; weight and slant are those of the fixed font.
  if (font.pointSizeF() > 0) {
    fixed.setPointSizeF(font.pointSizeF());
  } else {
    fixed.setPixelSize(font.pixelSize());
  }
  return fixed;
}

VXTableHeaderView::VXTableHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void VXTableHeaderView::setColumnImageName(int column, const QString& imageName) {
  imageNames_.insert(column, imageName);
  // Tells the header directly that the section changed, so that it is measured and drawn anew; the
  // model is not involved.
  headerDataChanged(Qt::Horizontal, column, column);
}

void VXTableHeaderView::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
  QHeaderView::initStyleOptionForIndex(option, logicalIndex);
  const QIcon icon = namedIcon(imageNames_.value(logicalIndex));
  // Without an icon the option stays as the base class filled it, including any icon the model
  // supplies.
  if (icon.isNull()) return;
  option->icon = QIcon(icon.pixmap(QSize(kHeaderImageSize, kHeaderImageSize)));
}

VXTableView::VXTableView(QWidget* parent) : QTableView(parent), header_(new VXTableHeaderView(this)) {
  setHorizontalHeader(header_);
  // What the table's own header would have had: sections that sort and show the selection.
  header_->setSectionsClickable(true);
  header_->setHighlightSections(true);
  header_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header_, &QWidget::customContextMenuRequested, this, &VXTableView::showHeaderMenu);
  dataFont_ = tabularDigitsFont(font());
  configureHeaderMenu();
}

VXTableView::~VXTableView() = default;

void VXTableView::setModel(QAbstractItemModel* model) {
  // A former model that lives on must no longer rebuild this table's menu.
  if (QAbstractItemModel* old = this->model()) disconnect(old, nullptr, this, nullptr);
  QTableView::setModel(model);
  if (model) {
    // These two signals share one signature and fit in one list; columnsMoved has other parameters
    // and is connected separately.
    for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
      connect(model, signal, this, &VXTableView::configureHeaderMenu);
    connect(model, &QAbstractItemModel::columnsMoved, this, &VXTableView::configureHeaderMenu);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &VXTableView::configureHeaderMenu);
    connect(model, &QAbstractItemModel::modelReset, this, &VXTableView::configureHeaderMenu);
  }
  configureHeaderMenu();
}

void VXTableView::awakeFromForm() { configureHeaderMenu(); }

void VXTableView::configureHeaderMenu() {
  // Deletion is deferred because a rebuild can be set off while the old menu is still open or
  // handling one of its own actions.
  if (headerMenu_) headerMenu_->deleteLater();
  headerMenu_ = buildHeaderMenu();
  // Passing the window flags keeps the menu a pop-up; setParent() with the parent alone would
  // clear them and embed it in the table.
  headerMenu_->setParent(this, headerMenu_->windowFlags());
  connect(headerMenu_, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(headerMenu_); });
}

QMenu* VXTableView::buildHeaderMenu() {
  auto* menu = new QMenu(QString());
  const int columns = model() ? model()->columnCount() : 0;
  for (int column = 0; column < columns; ++column) {
    const QString header = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    QAction* item = menu->addAction(localize(header));
    item->setCheckable(true);
    item->setData(column);
    connect(item, &QAction::triggered, this, [this, column] { toggleColumnVisible(this, column); });
  }
  return menu;
}

void VXTableView::menuNeedsUpdate(QMenu* menu) {
  for (QAction* item : menu->actions()) {
    bool isColumn = false;
    const int column = item->data().toInt(&isColumn);
    // Read from the table each time, since code can hide columns without going through the menu.
    // Items whose data is no number are left alone.
    if (isColumn) item->setChecked(!isColumnHidden(column));
  }
}

void VXTableView::showHeaderMenu(const QPoint& position) {
  // For scroll areas such as the header, Qt gives the requested position in viewport coordinates.
  if (headerMenu_) headerMenu_->popup(header_->viewport()->mapToGlobal(position));
}

VXMenuDelegate* VXTableView::menuDelegate() const {
  // Tells a destroyed QObject delegate from one that never was a QObject. The latter cannot be
  // tracked, so its owner must reset the delegate before destroying it.
  if (delegateIsObject_ && !menuDelegateObject_) return nullptr;
  return menuDelegate_;
}

void VXTableView::setMenuDelegate(VXMenuDelegate* delegate) {
  menuDelegate_ = delegate;
  menuDelegateObject_ = dynamic_cast<QObject*>(delegate);
  delegateIsObject_ = menuDelegateObject_ != nullptr;
}

void VXTableView::contextMenuEvent(QContextMenuEvent* event) {
  VXMenuDelegate* delegate = menuDelegate();
  if (delegate) setMenu(delegate->menuForView(this, event));
  if (!menu_) return QTableView::contextMenuEvent(event);
  // exec() runs its own event loop, in which the menu or the delegate may be destroyed. The menu
  // is therefore held weakly, and the delegate is looked up again before it is told of the
  // closing.
  QPointer<QMenu> shown = menu_;
  shown->exec(event->globalPos());
  if (delegate && shown && menuDelegate()) delegate->didCloseMenu(shown, event);
  event->accept();
}

void VXTableView::initViewItemOption(QStyleOptionViewItem* option) const {
  QTableView::initViewItemOption(option);
  option->font = dataFont_;
}

void VXTableView::changeEvent(QEvent* event) {
  // Without this the cells would keep the font worked out in the constructor.
  if (event->type() == QEvent::FontChange) dataFont_ = tabularDigitsFont(font());
  QTableView::changeEvent(event);
}

int VXTableView::selectedRow() const {
  const QItemSelectionModel* selection = selectionModel();
  if (!selection || !selection->hasSelection()) return -1;
  const int current = selection->currentIndex().row();
  // In Qt the current index can lie outside the selection, and isRowSelected() holds only when the
  // whole row is selected. Otherwise the first selected index decides, which need not be the
  // topmost.
  if (current >= 0 && selection->isRowSelected(current, rootIndex())) return current;
  return selection->selectedIndexes().isEmpty() ? -1 : selection->selectedIndexes().first().row();
}

void VXTableView::doMoveUp(QObject*) { moveSelection(-1); }

void VXTableView::doMoveDown(QObject*) { moveSelection(+1); }

void VXTableView::moveSelection(int step) {
  // The row is taken before editing ends and the row count after it, because committing an edit
  // can change the model. Of 5 rows, moving down from row 4 gives 5, which is rejected; with no
  // selection either direction goes to row 0.
  const int row = selectedRow();
  forceEndEditing(window());
  const int rows = model() ? model()->rowCount(rootIndex()) : 0;
  if (rows == 0) return;
  const int target = row < 0 ? 0 : row + step;
  if (target < 0 || target >= rows || target == row) return;
  const QModelIndex index = model()->index(target, 0, rootIndex());
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

}  // namespace qd
