// Attaches this device's sync observer (sync/sync_data_observer.h) to every library that
// opens: it collects the changes of the library's main context into the change log, writes
// on the library's write queue and keeps the duplicate cache informed of documents' files.
// Its sync runs apply the other devices' files; the run that rebuilt the local store then
// moves the settings of the older format into the records (migrateSettings), and the first
// one's end finishes the library's loading and tells the window
// (NOTIFICATION_libraryDidFinishFirstSync). While it observes,
// the package is watched, so files other devices deliver start a run (sync/package_presenter.h).
//
// Main thread only.

#ifndef QUILLDESK_LIBRARY_LIBRARY_SYNC_ENGINE_H_
#define QUILLDESK_LIBRARY_LIBRARY_SYNC_ENGINE_H_

#include "library/library_sync_observer.h"

#include <memory>

namespace qd {

class SyncDataObserverCRDT;

// The observer of an opened library, or nothing when it has no sync state or context.
std::unique_ptr<LibrarySyncObserver> makeLibrarySyncEngine(VXLedraLibrary& library);
// Registers makeLibrarySyncEngine as the factory of every later opening; windows then wait
// for the first sync run.
void installLibrarySyncEngine();
// The engine behind an opened library's observer; null for another kind of observer.
SyncDataObserverCRDT* syncEngineOf(LibrarySyncObserver* observer);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_LIBRARY_SYNC_ENGINE_H_
