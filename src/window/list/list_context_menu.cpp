/*
 * Builds the menu from a fixed table and ties each entry to the list controller by method name.
 * The same name serves twice: a triggered entry invokes it on the list, and before the menu shows
 * it is handed to the list's validation.
 */
#include "window/list/list_context_menu.h"

#include "uikit/localize.h"
#include "window/list/vx_document_list_view_controller.h"

#include <QAction>
#include <QMenu>

namespace qd {

namespace {

struct Item {
  const char* title;  // nullptr: a separator
  const char* action;
};

// Titles are passed to localize when the menu is built. Each action must match a method of the
// list that Qt can invoke by name with one QObject* argument; a misspelt one still compiles and
// only fails when chosen.
const Item kItems[] = {
    {"Confirm", "doConfirm"},
    {"Confirm and Paid", "doConfirmAndPaid"},
    {"Unconfirm", "doUnconfirm"},
    {nullptr, nullptr},
    {"Paid", "doMenuPaid"},
    {"Paid Today", "doMenuPaidToday"},
    {"Income", "doMenuCredit"},
    {"Expense", "doMenuDebit"},
    {"Document", "doMenuDocument"},
    {"Star", "doFlag"},
    {nullptr, nullptr},
    {"Open", "doMenuOpenFiles"},
    {"Open Original", "doMenuOpenOriginalFiles"},
    {"Open Source File", "doMenuOpenOriginalSourceFiles"},
    {"Show Source File", "doMenuShowOriginalSourceFiles"},
    {"Open Source Address", "doMenuOpenOriginalSourceURL"},
    {nullptr, nullptr},
    {"Copy", "copy"},
    {"Duplicate", "doDuplicateEntry"},
    {"Print Documents...", "doPrintDocuments"},
    {"Export...", "doExport"},
    {"Report...", "doReport"},
    {nullptr, nullptr},
    {"Move to Trash", "doTrash"},
    {"Put Back", "doTrashRestore"},
    {"Delete Immediately...", "doTrashDeletePermanently"},
};

}  // namespace

QMenu* buildListContextMenu(VXDocumentListViewController* list, QWidget* parent) {
  auto* menu = new QMenu(parent);
  for (const Item& item : kItems) {
    if (!item.title) {
      menu->addSeparator();
      continue;
    }
    QAction* command = menu->addAction(localize(QLatin1String(item.title)));
    command->setObjectName(QLatin1String(item.action));
    // The pointer refers to a string literal, so the callback can hold it for as long as the menu
    // lives.
    const char* action = item.action;
    QObject::connect(command, &QAction::triggered, list, [list, command, action] {
      QMetaObject::invokeMethod(list, action, Q_ARG(QObject*, command));
    });
  }
  // Passing the list as context object ends the connection when the list is destroyed, so the
  // captured pointer is not used after that.
  QObject::connect(menu, &QMenu::aboutToShow, list, [list, menu] {
    for (QAction* command : menu->actions())
      if (!command->isSeparator()) list->validateUserInterfaceItem(command->objectName().toLatin1(), command);
  });
  return menu;
}

}  // namespace qd
