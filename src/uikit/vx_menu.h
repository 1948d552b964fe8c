// VXMenu: the base of the application's menus in forms.
//
// User-defined keys: "localize" (boolean) sets the localise flag; "localizeprefix" or "prefix"
// (text) records the localisation prefix and sets the flag. A menu with the flag localises its
// title and items when its form is complete; without it the menu stays in English unless its
// owner localises it. Before it shows, it enables the commands routed through the responder
// chain exactly while some object handles them. Main thread only.

#ifndef QUILLDESK_UIKIT_VX_MENU_H_
#define QUILLDESK_UIKIT_VX_MENU_H_

#include <QMenu>

#include "uikit/form_loading.h"

namespace qd {

class VXMenu : public QMenu, public FormAwakening {
  Q_OBJECT

 public:
  explicit VXMenu(QWidget* parent = nullptr);
  explicit VXMenu(const QString& title, QWidget* parent = nullptr);

  bool localizeFlag() const { return localize_; }
  QString localizationPrefix() const { return localizationPrefix_; }

  void awakeFromForm() override;

 protected:
  bool event(QEvent* event) override;

 private:
  void validateCommands();

  bool localize_ = false;
  QString localizationPrefix_;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_MENU_H_
