// Where the sync engine attaches to an open library. The engine that collects this
// device's changes into its change log and applies the other devices' changes registers a
// factory once per process; every opening then makes one observer over the library's sync
// state and local store. Without a registered engine a library opens and closes all the
// same, and its triggers start no run.
//
// Main thread only.

#ifndef QUILLDESK_LIBRARY_LIBRARY_SYNC_OBSERVER_H_
#define QUILLDESK_LIBRARY_LIBRARY_SYNC_OBSERVER_H_

#include <functional>
#include <memory>

namespace qd {

class VXLedraLibrary;

class LibrarySyncObserver {
 public:
  virtual ~LibrarySyncObserver() = default;
  // Starts collecting changes of the library's main context and watching the package;
  // called once the local store is open.
  virtual void addObservers() = 0;
  // Stops all that addObservers started; called first when the library closes.
  virtual void removeObservers() = 0;
  // Queues a sync run.
  virtual void triggerSync() = 0;
};

using LibrarySyncObserverFactory = std::function<std::unique_ptr<LibrarySyncObserver>(VXLedraLibrary&)>;

// Replaces the factory; nothing for none.
void setLibrarySyncObserverFactory(LibrarySyncObserverFactory factory);
const LibrarySyncObserverFactory& librarySyncObserverFactory();

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_LIBRARY_SYNC_OBSERVER_H_
