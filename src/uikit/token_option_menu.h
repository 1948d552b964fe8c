// The option menu of a template token, as a token field shows it: one checkable item per
// option of the token's kind, in the kind's order, titled with the option's menu title and
// carrying the option's id as its data. Before the menu shows, the item of the token's option
// is checked and every other one unchecked (none with no option); choosing an item applies
// that option through the token (VXToken::doHandleMenu), which redraws the field and stores
// the template where the field's value is bound.
//
// While the menu lives, the token keeps the field as its delegate. Main thread only.

#ifndef QUILLDESK_UIKIT_TOKEN_OPTION_MENU_H_
#define QUILLDESK_UIKIT_TOKEN_OPTION_MENU_H_

#include "model/tokens/token_field_ref.h"
#include "model/tokens/vx_token.h"
#include "uikit/vx_menu.h"

class QAction;

namespace qd {

class TokenField;

class TokenOptionMenu : public VXMenu {
  Q_OBJECT

 public:
  // The menu of the token for the field, owned by parent (by the caller without one); null
  // when the token's kind has fewer than two options. Makes the field the token's delegate.
  static TokenOptionMenu* menuWithTokenField(const TokenPtr& token, TokenField& field, QWidget* parent = nullptr);
  // Forgets the field as the token's delegate unless a later menu has made another one.
  ~TokenOptionMenu() override;

  const TokenPtr& token() const { return token_; }
  // Checks the item exactly when its id is the token's option; always true (the item stays
  // enabled).
  bool validateMenuItem(QAction* item) const;

 private:
  TokenOptionMenu(const TokenPtr& token, TokenField& field, const std::vector<TokenMenuItem>& items, QWidget* parent);
  void validateMenuItems() const;
  void doHandleMenu(QAction* item);

  TokenPtr token_;
  TokenFieldRef field_;  // only compared with the token's delegate
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_TOKEN_OPTION_MENU_H_
