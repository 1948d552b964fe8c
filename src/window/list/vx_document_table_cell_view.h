// VXDocumentTableCellView: draws one row of the document list: the date and the amount, the
// provider line, and the state marks of marksFor() for the list the row is shown in. It reads
// the row's document anew at each paint, so a repaint of the row (the model's dataChanged on
// NOTIFICATION_shouldUpdateTableCell) shows every mark as it is now. Main thread only.

#ifndef QUILLDESK_WINDOW_LIST_VX_DOCUMENT_TABLE_CELL_VIEW_H_
#define QUILLDESK_WINDOW_LIST_VX_DOCUMENT_TABLE_CELL_VIEW_H_

#include "window/list/document_marks.h"

#include <QPointer>
#include <QStyledItemDelegate>

namespace qd {

class VXDocumentListViewController;

class VXDocumentTableCellView : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 48;
  static constexpr int kMarkSize = 14;

  VXDocumentTableCellView(VXDocumentListViewController* delegate, QObject* parent = nullptr);

  // The marks of the row's document as the cell shows them now.
  std::optional<CellMarks> marksForIndex(const QModelIndex& index) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QPointer<VXDocumentListViewController> delegate_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_VX_DOCUMENT_TABLE_CELL_VIEW_H_
