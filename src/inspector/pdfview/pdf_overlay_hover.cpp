/*
 * Tracks the overlay under the pointer and passes entries, exits and clicks on as signals. Entries
 * and exits must come in pairs, since the counter is only stepped up and down. A rebuild runs at
 * once on the main thread and is queued from any other.
 */
#include "inspector/pdfview/pdf_overlay_hover.h"

#include "inspector/pdfview/vx_pdf_controller.h"
#include "platform/kit/lumo_queue.h"
#include "uikit/modifier_keys.h"

#include <QMetaObject>

namespace qd {

PdfOverlayHover::PdfOverlayHover(QObject* parent) : QObject(parent) {}

PdfOverlayHover::~PdfOverlayHover() = default;

VXPDFController* PdfOverlayHover::pdfController() const { return pdfController_; }

void PdfOverlayHover::setPdfController(VXPDFController* controller) { pdfController_ = controller; }

bool PdfOverlayHover::isTaxMode() const {
  return optionKeyIsDown() || currentActiveKeyPath_ == QLatin1String("tax");
}

bool PdfOverlayHover::isAddMode() const { return shiftKeyIsDown() || commandKeyIsDown(); }

void PdfOverlayHover::didMouseEnter(const std::shared_ptr<VXFoundElement>& element) {
  ++pointerInsideOfButton_;
  currentElement_ = element;
  Q_EMIT hoverChanged();
}

void PdfOverlayHover::didMouseExit(const std::shared_ptr<VXFoundElement>& element) {
  --pointerInsideOfButton_;
  // If B is entered before A is left, A's late exit lowers the counter from 2 to 1 but keeps B
  // current.
  if (element == currentElement_) currentElement_.reset();
  Q_EMIT hoverChanged();
}

void PdfOverlayHover::didClick(const std::shared_ptr<VXFoundElement>& element) { Q_EMIT clicked(element); }

void PdfOverlayHover::render() {
  if (LumoQueue::isMain()) {
    renderNow();
    return;
  }
  // Posted to this object: dropped when it is gone by then.
  QMetaObject::invokeMethod(this, [this] { renderNow(); }, Qt::QueuedConnection);
}

void PdfOverlayHover::renderNow() {
  // The guarded pointer turns null with the controller's destruction, which may come before a
  // queued rebuild runs.
  if (!pdfController_) return;
  pdfController_->removeAllOverlays();
  pdfController_->render();
}

}  // namespace qd
