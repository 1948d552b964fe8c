#include "app/shell/shell_services.h"

#include "app/shell/reminders.h"
#include "platform/kit/notifier.h"
#include "platform/kit/user_defaults.h"

#include <QApplication>
#include <QWidget>

namespace qd {
namespace {

void bringWindowForward() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || !window->isWindow()) continue;
    window->showNormal();
    window->raise();
    window->activateWindow();
    return;
  }
}

}  // namespace

void startShellServices() {
  Notifier& notifier = Notifier::shared();
  QObject::connect(&notifier, &Notifier::activated, qApp, [](const QVariantMap&, const QString&) { bringWindowForward(); });
  auto* reminders = new Reminders(UserDefaults::standard(), notifier, qApp);
  reminders->install();
}

}  // namespace qd
