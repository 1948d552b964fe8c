/*
 * Registers the state object as a library module, finds it again among a library's modules by its
 * type, and describes it for logs.
 */
#include "window/sidebar/vx_state.h"

#include "library/vx_ledra_library.h"

namespace qd {

void VXState::registerWithLibraries() {
  // The static is initialised once, so repeated calls still register a single factory.
  static const bool registered = [] {
    VXLedraLibraryBase::registerModuleFactory([] { return std::make_shared<VXState>(); });
    return true;
  }();
  (void)registered;
}

std::shared_ptr<VXState> VXState::of(const VXLedraLibrary& library) {
  for (const std::shared_ptr<VXLedraUtil>& module : library.modules())
    if (auto state = std::dynamic_pointer_cast<VXState>(module)) return state;
  return nullptr;
}

QString VXState::description() const {
  // A node with neither uid nor title prints an empty uid, as in "<VXTagTreeObject: >".
  const QString node = currentTreeObject_ ? QStringLiteral("<%1: %2>").arg(currentTreeObject_->className(),
                                                                           currentTreeObject_->uid().value_or(QString()))
                                          : QStringLiteral("(null)");
  return QStringLiteral("<%1: currentTreeObject=%2>").arg(QStringLiteral("VXState"), node);
}

}  // namespace qd
