// The context operations the application uses everywhere: opening a library's store,
// saving with error reporting, child saves through "Safe Database", fetches and counts
// that report failures instead of returning them.

#ifndef QUILLDESK_PLATFORM_STORE_CONTEXT_OPERATIONS_H_
#define QUILLDESK_PLATFORM_STORE_CONTEXT_OPERATIONS_H_

#include "platform/store/fetch_request.h"
#include "platform/store/object_context.h"
#include "platform/store/store_error.h"

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace qd {

// Opens (or creates) the SQLite store at the path with the shared model and returns its
// main-queue context with an undo manager. Throws CoreDataError::problemsWithStore,
// after one level-1 log line, when the file cannot serve as this model's store.
std::unique_ptr<ObjectContext> createManagedObjectContext(const QString& sqlitePath);

// Saves when there are changes. A failure is logged in detail (vxHandleError) and gives
// false; the changes stay in the context for its next save. `pushed` as for ObjectContext::save.
bool qySaveAndHandleError(ObjectContext& context, const std::function<void()>& pushed = {});
// On "Safe Database": processes the child's pending changes, saves it into its parent and
// then saves the parent, waiting for the parent's queue. Call it from the child's queue,
// never from the main thread. A failed child save does not stop the parent save. True
// when both saves succeeded, so that the store holds everything the child held.
bool qySaveToParent(ObjectContext& child);
// The parent's store save that qySaveToParent waits for, left running on the parent's queue.
class PendingParentSave {
 public:
  PendingParentSave() = default;
  // Blocks until the parent's save has run; what qySaveToParent would have given.
  bool wait();
  bool isPending() const { return parentSaved_.valid(); }

 private:
  friend PendingParentSave qyPushToParent(ObjectContext& child);
  bool childSaved_ = false;
  std::shared_future<bool> parentSaved_;
};
// qySaveToParent that returns once the child's changes are in the parent, with the parent's
// store save queued behind them: the caller goes on (a sync run applies its next window) while
// the parent writes. Wait for it before the child fetches again (a fetch waits for the store
// the save holds) and before the parent goes.
PendingParentSave qyPushToParent(ObjectContext& child);
// Logs each detail of the error at level 2 and then its domain; nothing without error.
void vxHandleError(const std::optional<StoreError>& error);

// Fetches with error reporting: nullopt after a logged failure.
std::optional<std::vector<RecordPtr>> qyFetchRequest(ObjectContext& context, const FetchRequest& request);
std::optional<std::vector<RecordPtr>> qyFetch(ObjectContext& context, const QString& entityName,
                                              const std::optional<Predicate>& predicate);
std::optional<std::vector<RecordPtr>> qyFetch(ObjectContext& context, const QString& entityName,
                                              const std::function<void(FetchRequest&)>& setup);
// qyFetch for callers that read every record it gives: their values come with the fetch.
std::optional<std::vector<RecordPtr>> qyFetchReadingAll(ObjectContext& context, const QString& entityName,
                                                        const std::optional<Predicate>& predicate);
// The number of matching records; 0 after a logged failure.
int64_t qyCount(ObjectContext& context, const QString& entityName, const std::optional<Predicate>& predicate);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_CONTEXT_OPERATIONS_H_
