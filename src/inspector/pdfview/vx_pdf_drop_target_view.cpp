/*
 * Answers drags over the viewer: entering and moving share one test of the file types, while the
 * drop is decided by the delegate's answer alone.
 */
#include "inspector/pdfview/vx_pdf_drop_target_view.h"

#include "import/pasteboard/pasteboard_types.h"

#include <QDragEnterEvent>
#include <QDropEvent>

namespace qd {

VXPDFDropTargetView::VXPDFDropTargetView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

namespace {

// A link for files of a supported type, nothing else.
void offerLink(QDragMoveEvent* event) {
  if (event->mimeData() && containsSupportedFileType(*event->mimeData())) {
    event->setDropAction(Qt::LinkAction);
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace

void VXPDFDropTargetView::dragEnterEvent(QDragEnterEvent* event) { offerLink(event); }

void VXPDFDropTargetView::dragMoveEvent(QDragMoveEvent* event) { offerLink(event); }

void VXPDFDropTargetView::dropEvent(QDropEvent* event) {
  // Without mime data or a delegate nothing is taken; the types are not tested again here, so the
  // delegate has to cope with any data.
  const bool taken = event->mimeData() && delegate_ && delegate_(*event->mimeData());
  if (taken) {
    event->setDropAction(Qt::LinkAction);
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace qd
