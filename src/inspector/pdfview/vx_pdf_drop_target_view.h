// VXPDFDropTargetView: the area over the viewer that takes dropped files and hands the drop
// to its delegate (the detail area, which imports them into the shown document). It offers
// a link for data that carries files of a supported type. Main thread only.

#ifndef QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_DROP_TARGET_VIEW_H_
#define QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_DROP_TARGET_VIEW_H_

#include <QWidget>

#include <functional>

class QMimeData;

namespace qd {

class VXPDFDropTargetView : public QWidget {
  Q_OBJECT

 public:
  explicit VXPDFDropTargetView(QWidget* parent = nullptr);

  // Performs the drop; true when something was taken.
  using Delegate = std::function<bool(const QMimeData& data)>;
  void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Delegate delegate_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_DROP_TARGET_VIEW_H_
