/*
 * Keeps a toolbar action and a stacked widget for each pane, linked only by the identifier both
 * carry as object name. addPane creates the pair, and a triggered action goes through selectPane,
 * as do callers. No separate record of the current pane exists; the stack holds it.
 */
#include "settings/app/settings_window.h"

#include <QAction>
#include <QActionGroup>
#include <QStackedWidget>
#include <QToolBar>

#include "uikit/localize.h"

namespace qd {

SettingsWindow::SettingsWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("settingsWindow"));
  setWindowTitle(localize(QStringLiteral("Settings")));
  toolBar_ = addToolBar(QStringLiteral("panes"));
  toolBar_->setMovable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setVisible(false);
  actions_ = new QActionGroup(this);
  actions_->setExclusive(true);
  stack_ = new QStackedWidget;
  setCentralWidget(stack_);
}

// The content must not be null, and the identifier must be unique: lookups go by name, and pane()
// returns the first match.
void SettingsWindow::addPane(const SettingsPane& pane) {
  pane.content->setObjectName(pane.identifier);
  stack_->addWidget(pane.content);
  QAction* action = toolBar_->addAction(pane.icon, pane.title);
  action->setObjectName(pane.identifier);
  action->setCheckable(true);
  action->setToolTip(pane.title);
  actions_->addAction(action);
  connect(action, &QAction::triggered, this, [this, identifier = pane.identifier] { selectPane(identifier); });
  toolBar_->setVisible(stack_->count() > 1);
  // The stack shows its first widget by itself, but the checked action and the window title are
  // set only by selectPane.
  if (stack_->count() == 1) selectPane(pane.identifier);
}

// An unknown identifier changes nothing. setChecked does not emit triggered, so updating the
// actions cannot lead back here.
bool SettingsWindow::selectPane(const QString& identifier) {
  QWidget* content = pane(identifier);
  if (!content) return false;
  stack_->setCurrentWidget(content);
  for (QAction* action : actions_->actions()) action->setChecked(action->objectName() == identifier);
  for (QAction* action : actions_->actions())
    if (action->objectName() == identifier) setWindowTitle(action->text());
  return true;
}

QString SettingsWindow::currentPane() const {
  return stack_->currentWidget() ? stack_->currentWidget()->objectName() : QString();
}

QWidget* SettingsWindow::pane(const QString& identifier) const {
  for (int i = 0; i < stack_->count(); ++i)
    if (stack_->widget(i)->objectName() == identifier) return stack_->widget(i);
  return nullptr;
}

}  // namespace qd
