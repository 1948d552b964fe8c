#include "platform/store/context_operations.h"

#include "platform/kit/log.h"
#include "platform/store/safe_database.h"
#include "platform/store/sqlite_store.h"

#include <QCoreApplication>
#include <QThread>

namespace qd {
namespace {

void log(int level, const char* function, int line, const QString& message) {
  LumoLog::shared().logLevel(level, __FILE__, function, line, std::nullopt, message);
}

}  // namespace

std::unique_ptr<ObjectContext> createManagedObjectContext(const QString& sqlitePath) {
  try {
    return std::make_unique<ObjectContext>(SqliteStore::open(sqlitePath, ObjectModel::shared()));
  } catch (const CoreDataError& error) {
    log(kLogError, __func__, __LINE__, "Error adding persistent store: " + error.description());
    throw;
  }
}

bool qySaveAndHandleError(ObjectContext& context, const std::function<void()>& pushed) {
  log(kLogTrace, __func__, __LINE__, "saveAndHandleError");
  if (!context.hasChanges()) {
    // Reports still pending are no changes to save, but observers expect them now.
    context.processPendingChanges();
    return true;
  }
  std::optional<StoreError> error = context.save(pushed);
  if (!error) return true;
  vxHandleError(error);
  return false;
}

bool qySaveToParent(ObjectContext& child) {
  bool saved = false;
  // The parent's save too runs inside the barrier: one child save with its parent's at a time.
  SafeDatabase::sync([&] { saved = qyPushToParent(child).wait(); });
  return saved;
}

PendingParentSave qyPushToParent(ObjectContext& child) {
  PendingParentSave pending;
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
    // The save waits for the main thread; on it, it would wait for itself.
    log(kLogError, __func__, __LINE__, "qySaveToParent called on the main thread; the changes stay in the child");
    return pending;
  }
  ObjectContext* parent = child.parent();
  if (!parent) {
    log(kLogWarning, __func__, __LINE__, "qySaveToParent on a context without parent");
    return pending;
  }
  SafeDatabase::sync([&] {
    child.processPendingChanges();
    if (parent->isOnContextQueue()) {
      pending.childSaved_ = qySaveAndHandleError(child);
      std::promise<bool> parentSaved;
      parentSaved.set_value(qySaveAndHandleError(*parent));
      pending.parentSaved_ = parentSaved.get_future().share();
      return;
    }
    // Handed over as performAndWait does, from a thread of its own: a main thread that waits
    // for this caller (a closing library waits for its sync run) serves such work, and no
    // posted work.
    const auto saveParent = [&pending, parent] {
      pending.parentSaved_ = std::async(std::launch::async, [parent] {
                               bool saved = false;
                               parent->performAndWait([&] { saved = qySaveAndHandleError(*parent); });
                               return saved;
                             }).share();
    };
    // Handed over as soon as the parent holds the changes: the child lets go of its own copies
    // of thousands of records meanwhile, and the parent need not wait for that.
    pending.childSaved_ = qySaveAndHandleError(child, saveParent);
    // A failed child save does not stop the parent's: what it holds is saved all the same.
    if (!pending.parentSaved_.valid()) saveParent();
  });
  return pending;
}

bool PendingParentSave::wait() {
  if (!parentSaved_.valid()) return false;
  const bool parentSaved = parentSaved_.get();
  parentSaved_ = {};
  return childSaved_ && parentSaved;
}

void vxHandleError(const std::optional<StoreError>& error) {
  if (!error) return;
  QStringList details = error->details;
  if (details.isEmpty()) details << error->message;
  else details.prepend(error->message);
  for (const QString& detail : details) log(kLogWarning, __func__, __LINE__, "CoreData detailed error: " + detail);
  log(kLogWarning, __func__, __LINE__, "CoreData error domain: " + error->domain);
}

std::optional<std::vector<RecordPtr>> qyFetchRequest(ObjectContext& context, const FetchRequest& request) {
  StoreError error;
  auto records = context.execute(request, &error);
  if (!records) vxHandleError(error);
  return records;
}

std::optional<std::vector<RecordPtr>> qyFetch(ObjectContext& context, const QString& entityName,
                                              const std::optional<Predicate>& predicate) {
  return qyFetch(context, entityName, [&predicate](FetchRequest& request) { request.predicate = predicate; });
}

std::optional<std::vector<RecordPtr>> qyFetch(ObjectContext& context, const QString& entityName,
                                              const std::function<void(FetchRequest&)>& setup) {
  FetchRequest request(entityName);
  setup(request);
  return qyFetchRequest(context, request);
}

std::optional<std::vector<RecordPtr>> qyFetchReadingAll(ObjectContext& context, const QString& entityName,
                                                        const std::optional<Predicate>& predicate) {
  return qyFetch(context, entityName, [&predicate](FetchRequest& request) {
    request.predicate = predicate;
    request.valuesOnFirstUse = false;
  });
}

int64_t qyCount(ObjectContext& context, const QString& entityName, const std::optional<Predicate>& predicate) {
  FetchRequest request(entityName);
  request.predicate = predicate;
  StoreError error;
  auto n = context.count(request, &error);
  if (!n) {
    vxHandleError(error);
    return 0;
  }
  return *n;
}

}  // namespace qd
