/*
 * Fills the application and help menus and keeps their items in step with the user defaults. The
 * action name ties the parts together: it is the item's object name, the input of
 * validateMenuItem() and, for web links, the source of the defaults key. Opening a menu validates
 * its named items again, and choosing a link reads its default afresh before the URL goes to the
 * desktop. A further web link therefore needs just a row in kLinks and a value in its default.
 */
#include "app/delegate/app_menus.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QUrlQuery>

#include <csignal>

#include "app/delegate/vx_app_delegate.h"
#include "app/shell/updater.h"
#include "foundation/logger.h"
#include "foundation/uid.h"
#include "platform/kit/log.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

namespace qd {

namespace {

struct LinkItem {
  const char* action;
  const char* title;
  bool referral;  // the page gets ref=quilldesk
};

// The rows appear in the help menu in this order. Titles are the untranslated texts; addItem()
// localises them.
const LinkItem kLinks[] = {
    {"doShowNewsletter", "Newsletter", true},   {"doWriteAppStoreReview", "Write a Review", false},
    {"doShowVideos", "Videos", false},          {"doShowTwitter", "Follow on X", false},
    {"doShowMastodon", "Follow on Mastodon", false}, {"doShowFacebook", "Facebook Page", false},
    {"doShowPlenvo", "E-Invoices", true},       {"doShowFrondo", "PDF Tools", true},
};

void openLink(const QString& action, bool referral) {
  QUrl url(UserDefaults::standard().stringValue(linkDefaultsKey(action)), QUrl::StrictMode);
  // The scheme is checked as well because a bare word such as "news" is a valid relative URL.
  if (!url.isValid() || url.scheme().isEmpty()) return;  // a text that forms no URL opens nothing
  if (referral) {
    // Starting from the URL's own query keeps its parameters: "?a=1" becomes "?a=1&ref=quilldesk".
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("ref"), QStringLiteral("quilldesk"));
    url.setQuery(query);
  }
  QDesktopServices::openUrl(url);
}

// The object name set here is what validateOnShow() looks up later, so it must match the action
// names that validateMenuItem() compares. The menu is the connection's context, so run is dropped
// together with the menu.
QAction* addItem(QMenu* menu, const QString& action, const QString& title, std::function<void()> run) {
  QAction* item = menu->addAction(localize(title));
  item->setObjectName(action);
  QObject::connect(item, &QAction::triggered, menu, std::move(run));
  return item;
}

// Validation when the menu opens, as items depend on defaults that change while it runs.
void validateOnShow(QMenu* menu) {
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
    LumoLogger::log().trace(QStringLiteral("Menu will open"));
    for (QAction* item : menu->actions()) {
      // Separators carry no object name and keep their state.
      if (item->objectName().isEmpty()) continue;
      const MenuItemState state = validateMenuItem(item->objectName());
      item->setVisible(state.visible);
      item->setEnabled(state.enabled);
    }
  });
}

}  // namespace

QString linkDefaultsKey(const QString& action) {
  QString name = action;
  // Drops "doShow" or else just "do": "doShowVideos" gives "LinkVideos", and
  // "doWriteAppStoreReview" gives "LinkWriteAppStoreReview".
  name.remove(0, name.startsWith(QLatin1String("doShow")) ? 6 : 2);
  return QStringLiteral("Link") + name;
}

MenuItemState validateMenuItem(const QString& action) {
  if (action == QLatin1String("doCrash")) {
    const bool debug = UserDefaults::standard().boolValue(QStringLiteral("Debug"));
    return {debug, debug};
  }
  // Must stand before the loop, because the action is also a row of kLinks and would show as soon
  // as its default held a link.
  if (action == QLatin1String("doWriteAppStoreReview")) return {false, false};
  for (const LinkItem& link : kLinks)
    if (action == QLatin1String(link.action))
      return {!UserDefaults::standard().stringValue(linkDefaultsKey(action)).isEmpty(), true};
  // Actions without a rule of their own, such as "doQuit", stay visible and enabled.
  return {};
}

void addApplicationMenus(QMenuBar* menuBar, VXAppDelegate& delegate) {
  QMenu* app = menuBar->addMenu(QStringLiteral("Quilldesk"));
  app->setObjectName(QStringLiteral("appMenu"));
  // The delegate is captured by reference, so it must outlive the menu.
  addItem(app, QStringLiteral("doShowAppSettings"), QStringLiteral("Settings..."), [&delegate] { delegate.doShowAppSettings(); });
  addItem(app, QStringLiteral("checkForUpdates"), QStringLiteral("Check for Updates..."), [] {
    // Asked at each click, so the item does nothing while there is no updater.
    if (Updater* updater = Updater::shared()) updater->qyCheckForUpdates();
  });
  addItem(app, QStringLiteral("checkForBetaUpdates"), QStringLiteral("Check for Beta Updates..."), [] {
    if (Updater* updater = Updater::shared()) updater->qyCheckForBetaUpdates();
  });
  app->addSeparator();
  addItem(app, QStringLiteral("doQuit"), QStringLiteral("Quit"), [] { QCoreApplication::quit(); })
      ->setShortcut(QKeySequence::Quit);
  validateOnShow(app);

  QMenu* help = menuBar->addMenu(localize(QStringLiteral("Help")));
  help->setObjectName(QStringLiteral("helpMenu"));
  addItem(help, QStringLiteral("doShowHelp"), QStringLiteral("Quilldesk Help"), [] {
    const QUrl url(localize(QStringLiteral("help.url")), QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) QDesktopServices::openUrl(url);
  });
  // Each lambda holds its own copy of the action name and the flag, since it runs long after this
  // loop has ended.
  for (const LinkItem& link : kLinks)
    addItem(help, QString::fromLatin1(link.action), QString::fromLatin1(link.title),
            [action = QString::fromLatin1(link.action), referral = link.referral] { openLink(action, referral); });
  help->addSeparator();
  addItem(help, QStringLiteral("doOpenDatabaseLog"), QStringLiteral("Show Log File"), [] {
    // The path is read at the click, so the item opens the log file that is current then.
    QDesktopServices::openUrl(QUrl::fromLocalFile(LumoLog::shared().pathOfCurrentLogFile()));
  });
  // A new UUID in each message tells one test error from the next.
  addItem(help, QStringLiteral("doError"), QStringLiteral("Send Test Error"),
          [] { LumoLogger::log().error(QStringLiteral("This is a test error: %1").arg(qyUUID())); });
  // The crash reporter's own test: a fault it must catch and report.
  addItem(help, QStringLiteral("doCrash"), QStringLiteral("Crash Now"), [] { std::raise(SIGSEGV); });
  validateOnShow(help);
}

QAction* addAttachDocumentsItem(QMenu* supportMenu, std::function<QStringList()> selectedPaths,
                                std::function<void(const QString& path)> attach) {
  QAction* item = supportMenu->addAction(localize(QStringLiteral("Attach Selected Documents")));
  item->setObjectName(QStringLiteral("attachDocuments"));
  QObject::connect(item, &QAction::triggered, supportMenu, [selectedPaths, attach] {
    // Calling an empty std::function would throw, so an unset selection source counts as nothing
    // selected.
    if (!selectedPaths) return;
    for (const QString& path : selectedPaths()) attach(path);
  });
  return item;
}

}  // namespace qd
