/*
 * Hooks three points of the engine's view: the constructor and event() turn drops off for the view
 * and for child widgets polished later, and contextMenuEvent() passes the engine's menu through
 * removeReload() before showing it.
 */
#include "window/dashboard/vx_web_view.h"

#include "foundation/logger.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEnginePage>

namespace qd {

VXWebView::VXWebView(QWidget* parent) : QWebEngineView(parent) { setAcceptDrops(false); }

void VXWebView::removeReload(QMenu* menu) const {
  // Matched by pointer and not by text, so the interface language does not matter; without a page
  // nothing is removed.
  const QAction* reload = page() ? page()->action(QWebEnginePage::Reload) : nullptr;
  for (QAction* item : menu->actions()) {
    if (item == reload) {
      menu->removeAction(item);
      continue;
    }
    LumoLogger::log().dump("item", QStringLiteral("%1 %2").arg(item->text(), item->objectName()));
  }
}

void VXWebView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  removeReload(menu);
  // popup() returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

bool VXWebView::event(QEvent* event) {
  // The engine puts its own widget inside the view, which would take drops.
  if (event->type() == QEvent::ChildPolished)
    if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) child->setAcceptDrops(false);
  return QWebEngineView::event(event);
}

}  // namespace qd
