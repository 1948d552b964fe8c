/*
 * Builds a menu whose two items step the undo manager of the library's main context and then save.
 * Each item looks the library up through a weak pointer when used, so the menu does not keep a
 * library alive.
 */
#include "library/window/edit_menu.h"

#include "library/vx_ledra_library.h"
#include "library/window/vx_library_window.h"
#include "platform/store/context_operations.h"
#include "uikit/localize.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qd {

namespace {

// Null once the library is gone or has dropped its context.
UndoManager* undoManagerOf(const std::weak_ptr<VXLedraLibrary>& library) {
  std::shared_ptr<VXLedraLibrary> open = library.lock();
  return open && open->moc() ? open->moc()->undoManager() : nullptr;
}

QAction* addStep(QMenu* menu, const QString& title, const char* name, QKeySequence::StandardKey key,
                 const std::weak_ptr<VXLedraLibrary>& library, bool undo) {
  QAction* step = menu->addAction(localize(title));
  step->setObjectName(QLatin1String(name));
  step->setShortcut(key);
  // With the menu as context object, the connection ends when the menu is destroyed.
  QObject::connect(step, &QAction::triggered, menu, [library, undo] {
    UndoManager* manager = undoManagerOf(library);
    // Asked again here because a shortcut can trigger the item without the menu being shown, and
    // the enabled state is refreshed only on showing.
    if (!manager || !(undo ? manager->canUndo() : manager->canRedo())) return;
    undo ? manager->undo() : manager->redo();
    if (std::shared_ptr<VXLedraLibrary> open = library.lock()) qySaveAndHandleError(*open->moc());
  });
  return step;
}

}  // namespace

QMenu* addEditMenu(VXLibraryWindow* window, const std::shared_ptr<VXLedraLibrary>& library) {
  QMenu* edit = window->menuBar()->addMenu(localize(QStringLiteral("Edit")));
  const std::weak_ptr<VXLedraLibrary> weak = library;
  QAction* undo = addStep(edit, QStringLiteral("Undo"), "undo", QKeySequence::Undo, weak, true);
  QAction* redo = addStep(edit, QStringLiteral("Redo"), "redo", QKeySequence::Redo, weak, false);
  // A null manager disables both items.
  QObject::connect(edit, &QMenu::aboutToShow, edit, [weak, undo, redo] {
    UndoManager* manager = undoManagerOf(weak);
    undo->setEnabled(manager && manager->canUndo());
    redo->setEnabled(manager && manager->canRedo());
  });
  return edit;
}

}  // namespace qd
