/*
 * Stacks panel views from top to bottom inside a scroll area and owns the panels behind them. The
 * list creates panels by name from the registry, gives each the current document and adds its view
 * to the background view, which packs the visible children and sets its own height to their sum.
 * Width flows down from the viewport and height flows up from the panels, so a panel that resizes
 * itself moves the ones below it. names_ and panels_ run in parallel: the same index means the
 * same panel.
 */
#include "inspector/panels/vx_view_controllers_listed_view.h"

#include "foundation/logger.h"
#include "inspector/panels/info_panel_registry.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qd {

VXViewControllersListedBackgroundView::VXViewControllersListedBackgroundView(QWidget* parent) : QWidget(parent) {}

void VXViewControllersListedBackgroundView::addPanelView(QWidget* view) {
  view->setParent(this);
  view->resize(width(), view->height());
  view->installEventFilter(this);
  view->show();
  // show() sends no Show event while this view is not visible itself, so packing cannot be left to
  // the event filter.
  packVertically();
}

void VXViewControllersListedBackgroundView::packVertically() {
  // setGeometry and resize below send resize events that lead back here; the flag stops that
  // recursion.
  if (packing_) return;
  packing_ = true;
  int y = 0;
  for (QObject* child : children()) {
    auto* view = qobject_cast<QWidget*>(child);
    // isHidden is true only for a view hidden itself, so panels still count before the window is
    // shown. Heights 40, a hidden 30 and 77 give positions 0 and 40 and a total of 117.
    if (!view || view->isHidden()) continue;
    view->setGeometry(0, y, width(), view->height());
    y += view->height();
  }
  resize(width(), y);
  packing_ = false;
}

bool VXViewControllersListedBackgroundView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      packVertically();
      break;
    default:
      break;
  }
  // The event is only watched, and the panel still receives it.
  return QWidget::eventFilter(watched, event);
}

void VXViewControllersListedBackgroundView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  packVertically();
}

VXViewControllersListedScrollView::VXViewControllersListedScrollView(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidgetResizable(false);
  viewport()->setAutoFillBackground(false);
}

void VXViewControllersListedScrollView::scrollToTop() { verticalScrollBar()->setValue(verticalScrollBar()->minimum()); }

void VXViewControllersListedScrollView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // With widgetResizable off the scroll area does not size its content: the width is set here, the
  // height comes from packing.
  if (QWidget* content = widget()) content->resize(viewport()->width(), content->height());
}

VXViewControllersListedView::VXViewControllersListedView(QWidget* parent)
    : QWidget(parent),
      scrollView_(new VXViewControllersListedScrollView(this)),
      documentView_(new VXViewControllersListedBackgroundView) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scrollView_);
  scrollView_->setWidget(documentView_);
}

VXViewControllersListedView::~VXViewControllersListedView() { dropPanels(); }

void VXViewControllersListedView::dropPanels() {
  // No panel outlives the binding of its document.
  setDocumentOfPanels(nullptr);
  panels_.clear();
  names_.clear();
}

void VXViewControllersListedView::setViewControllersByNames(const QStringList& names) {
  dropPanels();
  // Sets the width before any panel is added, because addPanelView gives each panel this width.
  documentView_->resize(scrollView_->viewport()->width(), 0);
  for (const QString& name : names) {
    const InfoPanelClass* panelClass = infoPanelClass(name);
    if (!panelClass) {
      LumoLogger::log().info(QStringLiteral("#inspector no panel named %1, left out").arg(name));
      continue;
    }
    std::unique_ptr<VXViewController> panel = panelClass->make();
    // Asking for the view loads the form, which a panel needs before it can show a document.
    QWidget* view = panel->view();
    // Comes before addPanelView, so a panel that sets its height by the document already has it
    // when it is packed.
    panelClass->show(*panel, document_);
    documentView_->addPanelView(view);
    panels_.push_back(std::move(panel));
    names_.append(name);
  }
  updateTabOrder();
}

void VXViewControllersListedView::setDocument(std::shared_ptr<DocumentSchema> document) {
  document_ = std::move(document);
  setDocumentOfPanels(document_);
}

void VXViewControllersListedView::setDocumentOfPanels(const std::shared_ptr<DocumentSchema>& document) {
  for (qsizetype index = 0; index < names_.size(); ++index) {
    if (const InfoPanelClass* panelClass = infoPanelClass(names_[index])) panelClass->show(*panels_[index], document);
  }
}

void VXViewControllersListedView::updateTabOrder() {
  QWidget* previous = nullptr;
  for (const std::unique_ptr<VXViewController>& panel : panels_) {
    QList<QWidget*> fields = panel->view()->findChildren<QWidget*>();
    for (QWidget* field : fields) {
      // Popovers are windows of their own, with their own order.
      if (!(field->focusPolicy() & Qt::TabFocus) || field->focusProxy() || field->window() != window()) continue;
      // previous carries over from panel to panel, so the last field of one leads to the first
      // field of the next.
      if (previous) QWidget::setTabOrder(previous, field);
      previous = field;
    }
  }
}

}  // namespace qd
