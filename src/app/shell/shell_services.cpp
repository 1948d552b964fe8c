/*
 * Connects the notifier, the reminders and the updater to the user interface. startShellServices()
 * first subscribes to notification clicks, then installs the reminders, which may show one at
 * once, and last wires up the updater's results. A click is sorted by its payload: one with an
 * update link opens that page, the others go to the caller's handler or, without one, bring a
 * window forward.
 */
#include "app/shell/shell_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "app/shell/reminders.h"
#include "app/shell/updater.h"
#include "platform/kit/notifier.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

namespace qd {
namespace {

// Raises the first visible top-level window and stops there; with none visible it does nothing.
// showNormal() comes first because a minimised window has to be restored before raising it has an
// effect.
void bringWindowForward() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || !window->isWindow()) continue;
    window->showNormal();
    window->raise();
    window->activateWindow();
    return;
  }
}

// announce() puts the link into the payload under this key and the click handler looks for it
// there, so both must use the same one.
const QString kUpdateLinkKey = QStringLiteral("updateLink");

QString availableText(const UpdateFeedItem& item) {
  return localize(QStringLiteral("Quilldesk %1 is available.")).arg(item.shortVersion);
}

// A newer release: a dialog when the user asked, else a notification; either leads to the
// release page, never to a download.
void announce(const UpdateFeedItem& item, bool userInitiated) {
  if (!userInitiated) {
    Notifier::shared().notify(availableText(item), item.link.toString(),
                              {{QStringLiteral("default"), localize(QStringLiteral("Show"))}},
                              {{kUpdateLinkKey, item.link}});
    return;
  }
  QMessageBox box(QMessageBox::Information, QStringLiteral("Quilldesk"), availableText(item));
  // The version shown comes from the feed; plain text keeps Qt from rendering it as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(item.link.toString());
  QPushButton* show = box.addButton(localize(QStringLiteral("Show")), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Close);
  box.exec();
  if (box.clickedButton() == show) QDesktopServices::openUrl(item.link);
}

void startUpdater() {
  Updater* updater = Updater::shared();
  if (!updater) return;
  // Creating the updater may already have started a check, but its reply is delivered by the event
  // loop, so connecting afterwards misses no result.
  QObject::connect(updater, &Updater::updateFound, qApp, &announce);
  QObject::connect(updater, &Updater::upToDate, qApp, [](bool userInitiated) {
    // Background checks stay silent unless they find a release; the same holds for failures below.
    if (userInitiated)
      QMessageBox::information(nullptr, QStringLiteral("Quilldesk"),
                               localize(QStringLiteral("Quilldesk is up to date.")));
  });
  QObject::connect(updater, &Updater::checkFailed, qApp, [](const QString& message, bool userInitiated) {
    if (userInitiated)
      QMessageBox::warning(nullptr, QStringLiteral("Quilldesk"),
                           localize(QStringLiteral("The update check failed: %1")).arg(message));
  });
}

}  // namespace

void startShellServices(std::function<void(const QVariantMap& payload)> notificationClicked) {
  Notifier& notifier = Notifier::shared();
  QObject::connect(&notifier, &Notifier::activated, qApp, [notificationClicked](const QVariantMap& payload, const QString&) {
    const QUrl link = payload.value(kUpdateLinkKey).toUrl();
    // A payload without the key gives an empty QUrl, which is not valid, so clicks on reminders
    // pass on to the code below.
    if (link.isValid()) {
      QDesktopServices::openUrl(link);
      return;
    }
    if (notificationClicked)
      notificationClicked(payload);
    else
      bringWindowForward();
  });
  auto* reminders = new Reminders(UserDefaults::standard(), notifier, qApp);
  reminders->install();
  startUpdater();
}

}  // namespace qd
