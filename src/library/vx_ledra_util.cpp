/*
 * Switches a module between libraries, removing observers while the old pointer is still set;
 * attached_ decides, as the weak pointer may have expired.
 */
#include "library/vx_ledra_util.h"

#include "foundation/logger.h"

namespace qd {

VXLedraUtil::~VXLedraUtil() {
  QD_SOFT_ASSERT(!attached_);
  setLibrary(nullptr);
}

void VXLedraUtil::setLibrary(const std::shared_ptr<VXLedraLibrary>& library) {
  if (attached_) removeObservers();
  library_ = library;
  attached_ = library != nullptr;
  if (attached_) addObservers();
}

}  // namespace qd
