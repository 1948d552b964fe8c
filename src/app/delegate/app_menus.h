// The application-wide menu commands that belong to no library: help and web links, the
// log file, the test error and crash, the update checks, settings and quit. Each web link is
// a user default (empty by default) and its item is hidden while the link is empty; the
// store-review item never shows; the crash test shows only with the user default "Debug".
// Items are validated each time their menu is about to show.
//
// Main thread only.

#ifndef QUILLDESK_APP_DELEGATE_APP_MENUS_H_
#define QUILLDESK_APP_DELEGATE_APP_MENUS_H_

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace qd {

class VXAppDelegate;

// The link behind an item: the user default of its action ("doShowNewsletter" reads
// "LinkNewsletter"); the help page is the localised text "help.url" made into a URL.
QString linkDefaultsKey(const QString& action);

// Whether the item of action shows and can be chosen now.
struct MenuItemState {
  bool visible = true;
  bool enabled = true;
};
MenuItemState validateMenuItem(const QString& action);

// Adds the application's menu (objectName "appMenu") and help menu ("helpMenu") to menuBar.
void addApplicationMenus(QMenuBar* menuBar, VXAppDelegate& delegate);

// The support form's extra item "Attach Selected Documents": attaches the stored files that
// selectedPaths gives (nothing while it gives none).
QAction* addAttachDocumentsItem(QMenu* supportMenu, std::function<QStringList()> selectedPaths,
                                std::function<void(const QString& path)> attach);

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_APP_MENUS_H_
