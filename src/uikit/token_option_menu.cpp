#include "uikit/token_option_menu.h"

#include <QAction>
#include <QPointer>

#include "model/tokens/token_field.h"

namespace qd {

TokenOptionMenu* TokenOptionMenu::menuWithTokenField(const TokenPtr& token, TokenField& field, QWidget* parent) {
  if (!token) return nullptr;
  const std::optional<std::vector<TokenMenuItem>> items = token->menuItems();
  if (!items) return nullptr;
  return new TokenOptionMenu(token, field, *items, parent);
}

TokenOptionMenu::TokenOptionMenu(const TokenPtr& token, TokenField& field, const std::vector<TokenMenuItem>& items,
                                 QWidget* parent)
    : VXMenu(parent), token_(token), field_(field) {
  for (const TokenMenuItem& entry : items) {
    QAction* item = addAction(entry.title);
    item->setData(entry.id);
    item->setCheckable(true);
  }
  connect(this, &QMenu::aboutToShow, this, &TokenOptionMenu::validateMenuItems);
  connect(this, &QMenu::triggered, this, &TokenOptionMenu::doHandleMenu);
  token_->setDelegate(&field);
  validateMenuItems();
}

TokenOptionMenu::~TokenOptionMenu() {
  // Only pointers are compared: the field may be half destroyed when it takes its child menus
  // with it.
  TokenField* delegate = token_->delegate();
  if (delegate && delegate == field_.get()) token_->setDelegate(nullptr);
}

bool TokenOptionMenu::validateMenuItem(QAction* item) const {
  const std::optional<QString> chosen = token_->option();
  item->setChecked(chosen && *chosen == item->data().toString());
  item->setEnabled(true);
  return true;
}

void TokenOptionMenu::validateMenuItems() const {
  for (QAction* item : actions()) validateMenuItem(item);
}

void TokenOptionMenu::doHandleMenu(QAction* item) {
  if (!actions().contains(item)) return;
  // Redrawing may make the field drop this menu.
  const QPointer<TokenOptionMenu> self(this);
  token_->doHandleMenu(item->data().toString());
  // Triggering toggled the item's own mark; the marks follow the option again.
  if (self) validateMenuItems();
}

}  // namespace qd
