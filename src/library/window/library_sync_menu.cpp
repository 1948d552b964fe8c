#include "library/window/library_sync_menu.h"

#include <QMenu>

#include "library/vx_ledra_library.h"
#include "uikit/localize.h"

namespace qd {

void addSyncCommands(QMenu* menu, const std::weak_ptr<VXLedraLibrary>& library) {
  QAction* sync = menu->addAction(localize(QStringLiteral("Sync Now")));
  sync->setObjectName(QStringLiteral("doSync"));
  QObject::connect(sync, &QAction::triggered, menu, [library] {
    if (std::shared_ptr<VXLedraLibrary> open = library.lock()) open->doSync();
  });
  QAction* rebuild = menu->addAction(localize(QStringLiteral("Rebuild Local Copy")));
  rebuild->setObjectName(QStringLiteral("doSyncFull"));
  // The library closes inside the command; the menu and its window go later, on the event loop.
  QObject::connect(rebuild, &QAction::triggered, menu, [library] {
    if (std::shared_ptr<VXLedraLibrary> open = library.lock()) open->doSyncFull();
  });
}

}  // namespace qd
