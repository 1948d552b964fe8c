/*
 * Keeps the process-wide factory in a function-local static, created on first use and empty until
 * the setter fills it.
 */
#include "library/library_sync_observer.h"

namespace qd {
namespace {

LibrarySyncObserverFactory& factory() {
  static LibrarySyncObserverFactory shared;
  return shared;
}

}  // namespace

void setLibrarySyncObserverFactory(LibrarySyncObserverFactory newFactory) {
  factory() = std::move(newFactory);
}

const LibrarySyncObserverFactory& librarySyncObserverFactory() { return factory(); }

}  // namespace qd
