/*
 * Holds one replaceable callback for the process and asks it anew on each currentLibrary() call,
 * so no library pointer is cached here.
 */
#include "uikit/current_library.h"

namespace qd {

namespace {

CurrentLibrarySource& installedSource() {
  // Built on first use, so it does not depend on static initialisation order.
  static CurrentLibrarySource source;
  return source;
}

}  // namespace

void setCurrentLibrarySource(CurrentLibrarySource source) { installedSource() = std::move(source); }

std::shared_ptr<VXLedraLibrary> currentLibrary() {
  const CurrentLibrarySource& source = installedSource();
  return source ? source() : nullptr;
}

QString describeLibrary(const VXLedraLibrary* library) {
  if (!library) return QStringLiteral("(null)");
  return QStringLiteral("<VXLedraLibrary: 0x%1>").arg(quintptr(library), 0, 16);
}

}  // namespace qd
