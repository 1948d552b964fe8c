/*
 * Keeps the choice apart from the menu. setMenuContent() stores a function and resets the choice,
 * and filterMenu() runs that function when the menu is first needed. A triggered item comes back
 * through doSetValue() to choose(), the one place where filter, checked state, text, layout and
 * notification change together.
 */
#include "window/filter/vx_filter_button.h"

#include "foundation/interface_notifications.h"
#include "library/window/vx_library_window.h"
#include "uikit/localize.h"
#include "window/filter/vx_filter_view.h"

#include <QMouseEvent>

#include <algorithm>

namespace qd {

VXFilterButton::VXFilterButton(QWidget* parent) : QToolButton(parent) {
  setCheckable(true);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  clearMenu();
}

VXFilterButton::~VXFilterButton() = default;

std::optional<Predicate> VXFilterButton::filterOfItem(const QAction* item) const {
  const auto found = std::find_if(items_.begin(), items_.end(), [item](const Item& i) { return i.action == item; });
  return found == items_.end() ? std::nullopt : found->filter;
}

QMenu* VXFilterButton::filterMenu() {
  if (!menuBuilt_) {
    // Set before the content runs, so a content function that asks for filterMenu() gets the menu
    // being filled and does not start a second build.
    menuBuilt_ = true;
    clearMenu();
    addItemWithTitle(baseTitle_, std::nullopt);
    if (!baseTitle_.isEmpty()) addItemWithSeparator();
    if (menuContent_) menuContent_();
  }
  return menu_.get();
}

void VXFilterButton::setMenuContent(const QString& baseTitle, std::function<void()> items) {
  baseTitle_ = baseTitle;
  menuContent_ = std::move(items);
  // A menu never built is still empty: only a built one is dropped.
  if (menuBuilt_) clearMenu();
  menuBuilt_ = false;
  choose(std::nullopt, baseTitle_);
}

void VXFilterButton::clearMenu() {
  // The items point at actions the old menu owns, so both are replaced together.
  items_.clear();
  menu_ = std::make_unique<QMenu>();
}

void VXFilterButton::addItemWithTitle(const QString& title, const std::optional<Predicate>& filter) {
  if (title.isEmpty()) return;
  QAction* action = menu_->addAction(filter ? title : localize(QStringLiteral("All")));
  action->setCheckable(true);
  items_.push_back({action, filter, filter ? QString() : title});
  connect(action, &QAction::triggered, this, [this, action] { doSetValue(action); });
}

void VXFilterButton::addItemWithSeparator() { menu_->addSeparator(); }

void VXFilterButton::doSetValue(QObject* sender) {
  const auto item = std::find_if(items_.begin(), items_.end(), [sender](const Item& i) { return i.action == sender; });
  if (item == items_.end()) return;
  choose(item->filter, item->filter ? item->action->text() : item->baseTitle);
}

// The new filter is stored first and the change posted last, so a listener that reads
// representedObject() gets the new choice. The layout runs in between because the new text may
// need another width.
void VXFilterButton::choose(const std::optional<Predicate>& filter, const QString& shown) {
  filter_ = filter;
  for (const Item& i : items_) i.action->setChecked(false);
  setChecked(filter_.has_value());
  setText(QStringLiteral("%1 ▾").arg(shown));
  if (auto* bar = qobject_cast<VXFilterView*>(parentWidget())) bar->updateLayout();
  postInterfaceNotification(kDidChangeSearchStringNotification, Value(), this);
}

void VXFilterButton::mousePressEvent(QMouseEvent* event) {
  // The menu is no place to take pictures from a nearby device.
  if (auto* window = qobject_cast<VXLibraryWindow*>(this->window())) window->setAllowContinuity(false);
  // Asking for the menu builds it if needed. A button without base title and content has an empty
  // one and acts as a plain tool button.
  if (!isEnabled() || filterMenu()->isEmpty()) {
    QToolButton::mousePressEvent(event);
    return;
  }
  setDown(true);
  // exec() returns when the menu closes, so the button looks pressed for as long as it is open.
  filterMenu()->exec(mapToGlobal(QPoint(rect().left(), rect().top() + rect().height() + kMenuGap)));
  setDown(false);
  event->accept();
}

// The base class could take the release for a click and toggle the checked state, which here says
// whether a filter is chosen.
void VXFilterButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!isEnabled() || filterMenu()->isEmpty()) {
    QToolButton::mouseReleaseEvent(event);
    return;
  }
  setDown(false);
  event->accept();
}

}  // namespace qd
