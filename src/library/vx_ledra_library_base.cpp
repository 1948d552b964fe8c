/*
 * Holds what an open library needs behind its window: the main context, a running count of visible
 * documents, the search text and the modules. vxDocumentLoad registers the observers that lead to
 * saveDocument and the count methods, then makes modules from a process-wide table of factories;
 * setModuleLibraries attaches them afterwards. Counts from either path end in noteCount, which
 * posts only a changed number. closeBase undoes the loading and drops the context last.
 */
#include "library/vx_ledra_library_base.h"

#include <QAction>
#include <map>

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "model/document_schema.h"
#include "platform/store/context_operations.h"

namespace qd {
namespace {

constexpr int kDebugLevel = 32;

// By id, so in the order of registration.
std::map<int, LibraryModuleFactory>& moduleFactories() {
  // Built on first use, so a factory may be registered even while other files' static objects are
  // still being initialised.
  static std::map<int, LibraryModuleFactory> factories;
  return factories;
}

}  // namespace

VXLedraLibraryBase::~VXLedraLibraryBase() {
  // After closeBase the list is empty and this does nothing; otherwise it removes callbacks that
  // hold a raw pointer to this object.
  for (NotificationCenter::ObserverId id : observers_) NotificationCenter::defaultCenter().removeObserver(id);
}

int VXLedraLibraryBase::registerModuleFactory(LibraryModuleFactory factory) {
  static int nextId = 1;
  moduleFactories().emplace(nextId, std::move(factory));
  // Ids rise from 1 and are not reused: after 1 is registered and removed, the next factory gets
  // 2, so a stale id cannot remove another module kind.
  return nextId++;
}

void VXLedraLibraryBase::unregisterModuleFactory(int id) { moduleFactories().erase(id); }

void VXLedraLibraryBase::setMoc(std::unique_ptr<ObjectContext> moc) {
  // Must come before the move, while the old context still exists for the subclass to let go of.
  contextWillChange();
  moc_ = std::move(moc);
  // count_ keeps its old number, but the next count request has to query instead of adding to it.
  counted_ = false;
}

void VXLedraLibraryBase::handleDocumentsCount() {
  if (!moc_) return;
  moc_->processPendingChanges();
  noteCount(qyCount(*moc_, DocumentSchema::kEntityName, Predicate::format(kVisibleDocumentsFormat)));
  counted_ = true;
}

void VXLedraLibraryBase::handleDocumentCountRequest(const ValueObject& change) {
  const auto inserted = change.find(QStringLiteral("inserted"));
  if (!counted_ || inserted == change.end() || !moc_) {
    handleDocumentsCount();
    return;
  }
  // With count_ at 120, "inserted" of 5 gives 125 without a query; 0 leaves 120 and posts nothing.
  noteCount(count_ + inserted->second.toInt());
}

void VXLedraLibraryBase::noteCount(int64_t n) {
  if (n == count_) {
    LumoLogger::log().log(QStringLiteral("Document Count = unchanged"), kDebugLevel);
    return;
  }
  // Stored before posting, so an observer that reads count() already gets the new number.
  count_ = n;
  LumoLogger::log().log(QStringLiteral("Document Count = %1").arg(n), kDebugLevel);
  NotificationCenter::defaultCenter().post(kDidChangeDocumentCountNotification, this,
                                           ValueObject{{QStringLiteral("object"), Value(n)}});
}

void VXLedraLibraryBase::setSearchString(const Value& value) {
  searchString_ = value.isString() ? value.toString() : QString();
  postInterfaceNotification(kDidChangeSearchStringNotification, Value(searchString_), this);
}

void VXLedraLibraryBase::doAddSearchTerm(QObject* sender) {
  // A null sender or one that is no QAction casts to null and ends as an empty term.
  const auto* item = qobject_cast<QAction*>(sender);
  const QString term = item ? item->data().toString() : QString();
  if (term.isEmpty()) return;
  // Before the first search the term alone is the search.
  setSearchString(Value(searchString_.isEmpty() ? term : QStringLiteral("%1 %2").arg(searchString_, term)));
}

void VXLedraLibraryBase::saveDocument() {
  QD_SOFT_ASSERT_MSG(isMainThread(), QStringLiteral("Code running outside of main thread."));
  if (!moc_) return;
  moc_->processPendingChanges();
  qySaveAndHandleError(*moc_);
}

void VXLedraLibraryBase::vxDocumentLoad() {
  QD_SOFT_ASSERT_MSG(isMainThread(), QStringLiteral("Code running outside of main thread."));
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // The callbacks capture this, so the ids are kept for removal before the object goes.
  observers_.push_back(center.addObserver(
      kShouldSaveDocumentNotification, nullptr, [this](const Notification&) { saveDocument(); },
      NotificationCenter::Delivery::MainThread));
  observers_.push_back(center.addObserver(
      kShouldCheckDocumentCountNotification, nullptr,
      [this](const Notification& notification) { handleDocumentCountRequest(notification.userInfo); },
      NotificationCenter::Delivery::MainThread));
  for (const auto& [id, factory] : moduleFactories()) modules_.push_back(factory());
}

void VXLedraLibraryBase::setModuleLibraries(const std::shared_ptr<VXLedraLibrary>& library) {
  for (const std::shared_ptr<VXLedraUtil>& module : modules_) module->setLibrary(library);
}

void VXLedraLibraryBase::setImportFolderObserver(std::unique_ptr<LumoDirectoryObserver> observer) {
  if (importFolderObserver_) importFolderObserver_->stopObservingDirectories();
  importFolderObserver_ = std::move(observer);
}

// The order matters: modules are detached while still listed, since releasing an attached one
// trips the assertion in its destructor, and the save comes before setMoc(nullptr) destroys the
// context.
void VXLedraLibraryBase::closeBase() {
  setImportFolderObserver(nullptr);
  for (NotificationCenter::ObserverId id : observers_) NotificationCenter::defaultCenter().removeObserver(id);
  observers_.clear();
  setModuleLibraries(nullptr);
  modules_.clear();
  if (moc_) qySaveAndHandleError(*moc_);
  setMoc(nullptr);
}

}  // namespace qd
