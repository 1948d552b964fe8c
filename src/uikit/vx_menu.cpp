/*
 * A menu that collects its localization settings from form keys, applies them in awakeFromForm and
 * updates its commands whenever it is about to show.
 */
#include "uikit/vx_menu.h"

#include "uikit/form_keys.h"
#include "uikit/localize.h"
#include "uikit/responder_chain.h"

namespace qd {

VXMenu::VXMenu(QWidget* parent) : VXMenu(QString(), parent) {}

VXMenu::VXMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
  connect(this, &QMenu::aboutToShow, this, &VXMenu::validateCommands);
}

bool VXMenu::event(QEvent* event) {
  const QByteArray key = setDynamicPropertyName(this, event);
  if (!key.isEmpty()) {
    const FormKeyHandler handlers[] = {
        {{QStringLiteral("localize")}, [this](const QVariant& v) { localize_ = v.toBool(); }},
        {{QStringLiteral("localizeprefix"), QStringLiteral("prefix")},
         [this](const QVariant& v) {
           localizationPrefix_ = v.toString();
           // A prefix alone turns localization on; a later false "localize" turns it off again.
           localize_ = true;
         }},
    };
    handleFormKey(key, property(key.constData()), handlers);
  }
  return QMenu::event(event);
}

// Call after the form's properties are set, since keys arriving later are only stored.
void VXMenu::awakeFromForm() {
  if (localize_) localize(this);
}

void VXMenu::validateCommands() {
  for (QAction* command : actions()) validateRoutedCommand(command);
}

}  // namespace qd
