/*
 * Joins the PDF viewer, the inspector and the hover object, and moves one document through them.
 * The view is made on demand: view() has to run before the child controllers or form widgets are
 * used, since viewDidLoad creates and connects them. setDocument releases the old document on both
 * sides before it hands over the new one, and the interface notifications are observed only while
 * a document is set. The footer's visibility is not stored but worked out again whenever the
 * document, its busy state or the inspector's size changes.
 */
#include "inspector/detail/vx_pdf_detail_view_controller.h"

#include "import/pasteboard/pasteboard_reader.h"
#include "inspector/form_view.h"
#include "inspector/panels/field_activation.h"
#include "inspector/panels/vx_info_view_controller.h"
#include "inspector/pdfview/vx_pdf_controller.h"
#include "inspector/pdfview/vx_pdf_drop_target_view.h"
#include "inspector/pdfview/vx_pdf_view.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/value_text.h"
#include "ui_vx_pdf_detail_view_controller.h"
#include "uikit/responder_chain.h"
#include "uikit/vx_split_view.h"
#include "uikit/vx_view.h"

#include <QEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>

namespace qd {

VXPDFDetailViewController::VXPDFDetailViewController(QObject* parent) : VXViewController(parent) {}

VXPDFDetailViewController::~VXPDFDetailViewController() {
  // Through the state without document: observers gone, both sides released.
  setDocument(nullptr);
}

QWidget* VXPDFDetailViewController::loadView() { return loadFormView(ui_); }

void VXPDFDetailViewController::viewDidLoad() {
  pdfController_ = std::make_unique<VXPDFController>();
  infoController_ = std::make_unique<VXInfoViewController>();
  // The form's views get plain pointers; the unique_ptr members of this class own both
  // controllers.
  ui_->pdfView->setViewController(pdfController_.get());
  ui_->infoView->setViewController(infoController_.get());
  hover_.setPdfController(pdfController_.get());
  pdfController_->pdfView()->setOverlayHover(&hover_);
  ui_->dropImage->setDelegate([this](const QMimeData& data) { return performDragOperation(data); });
  ui_->infoView->installEventFilter(this);
  // The inspector's buttons are list commands, found along the responder chain.
  connect(infoController_->confirmButton(), &QPushButton::clicked, this,
          [this] { sendAction("doConfirm", infoController_->confirmButton(), infoController_->confirmButton()); });
  connect(infoController_->rejectButton(), &QPushButton::clicked, this,
          [this] { sendAction("doTrash", infoController_->rejectButton(), infoController_->rejectButton()); });
  // The view may load before any document is set, so the footer needs a first state here.
  updateFooter();
}

VXPDFController* VXPDFDetailViewController::pdfController() {
  // Loads the view if needed, as the controller does not exist before viewDidLoad. The accessors
  // below do the same for their widgets.
  view();
  return pdfController_.get();
}

VXInfoViewController* VXPDFDetailViewController::infoController() {
  view();
  return infoController_.get();
}

VXSplitViewCollapsable* VXPDFDetailViewController::splitView() {
  view();
  return ui_->splitView;
}

VXPDFDropTargetView* VXPDFDetailViewController::dropImage() {
  view();
  return ui_->dropImage;
}

QWidget* VXPDFDetailViewController::footer() {
  view();
  return ui_->footer;
}

void VXPDFDetailViewController::setDocument(std::shared_ptr<DocumentSchema> document) {
  if (document == document_) return;
  // A document is only ever set together with a call of view(), so inside this branch both
  // controllers exist.
  if (document_) {
    observers_.removeAll();
    // The delegate goes first, so hover_ gets no delegate calls while the viewer is being emptied.
    pdfController_->setDelegate(nullptr);
    pdfController_->setDocument(nullptr);
    infoController_->setDocument(nullptr);
  }
  document_ = std::move(document);
  // The hover object and the busy observer also get nullptr, which makes them let go of the old
  // document.
  hover_.setDocument(document_);
  busyObserver_.setDocument(document_);
  if (document_) {
    view();
    infoController_->setDocument(document_);
    // Set before the document, so that delegate calls made while the viewer takes it already reach
    // hover_, which has the new document by then.
    pdfController_->setDelegate(&hover_);
    pdfController_->setDocument(document_);
    QScrollBar* scroll = pdfController_->pdfView()->verticalScrollBar();
    // Comes after the viewer has the new document, so the position left from the previous one does
    // not carry over.
    scroll->setValue(scroll->minimum());
    addObservers();
  }
  // Clearing the document of a controller whose view was never loaded must not load it just for
  // the footer.
  if (isViewLoaded()) updateFooter();
}

// Called once per shown document. setDocument removes the earlier observers first; otherwise each
// switch would add another set and every notification would be handled several times.
void VXPDFDetailViewController::addObservers() {
  observers_.observe(kDidActivateTextFieldNotification,
                     [this](const Notification& note) { handleTextFieldActivation(note, true); });
  observers_.observe(kDidDeactivateTextFieldNotification,
                     [this](const Notification& note) { handleTextFieldActivation(note, false); });
  observers_.observe(kShouldUpdateConfirmButtonNotification, [this](const Notification&) { handleFlagsChanged(); });
  observers_.observe(kShouldUpdatePDFViewNotification, [this](const Notification&) { hover_.render(); });
}

void VXPDFDetailViewController::handleTextFieldActivation(const Notification& notification, bool active) {
  if (!active) {
    // "-" stands for no active field. It is also used when the notification carries no key path or
    // an empty one.
    hover_.setCurrentActiveKeyPath(QStringLiteral("-"));
    return;
  }
  const auto keyPath = notification.userInfo.find(kActivatedKeyPathKey);
  const QString path = keyPath == notification.userInfo.end() ? QStringLiteral("-") : keyPath->second.toString();
  // A field bound to "representedObject.tax" switches the clicks to the tax.
  hover_.setCurrentActiveKeyPath(path.isEmpty() ? QStringLiteral("-") : path.section(QLatin1Char('.'), -1));
  hover_.render();
}

void VXPDFDetailViewController::handleFlagsChanged() {
  // The amount overlays' colours and the hovered value's target follow the modes.
  hover_.refreshHighlight();
  hover_.render();
}

bool VXPDFDetailViewController::isFooterHidden() const {
  const bool busy = document_ && boolValue(document_->primitiveValue(QStringLiteral("busy")));
  // Before the view is loaded there is no split view to ask, so only the busy state counts.
  return busy || (ui_ && ui_->splitView->isCollapsed());
}

void VXPDFDetailViewController::updateFooter() {
  if (ui_) ui_->footer->setHidden(isFooterHidden());
}

// Without a library nothing is taken. The shown document's id goes along as the import's target;
// with no document shown, the reader gets no target.
bool VXPDFDetailViewController::performDragOperation(const QMimeData& data) {
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library) return false;
  return readPasteboard(data, library, document_ ? std::optional(document_->objectId()) : std::nullopt);
}

bool VXPDFDetailViewController::eventFilter(QObject* watched, QEvent* event) {
  // Collapsing or opening the inspector reaches this class as a resize, hide or show of its view,
  // and the footer follows from that. The event is passed on, so the inspector's view still
  // handles it.
  if (ui_ && watched == ui_->infoView && (event->type() == QEvent::Resize || event->type() == QEvent::Hide ||
                                          event->type() == QEvent::Show)) {
    updateFooter();
  }
  return VXViewController::eventFilter(watched, event);
}

}  // namespace qd
