// VXLedraLibraryBase: the first half of the open library — its main object context, its
// modules, the visible document count and the search text — with the two load steps and
// the base part of closing that VXLedraLibrary drives.
//
// Modules come from the subsystems that provide them: each registers a factory once per
// process, and every opening makes one module of each, in the order of registration, and
// attaches them. The window's parts (interface state, array controllers, actions) come
// with the library window.
//
// Main thread only.

#ifndef QUILLDESK_LIBRARY_VX_LEDRA_LIBRARY_BASE_H_
#define QUILLDESK_LIBRARY_VX_LEDRA_LIBRARY_BASE_H_

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/interface_notifications.h"
#include "library/vx_ledra_util.h"
#include "platform/kit/lumo_directory_observer.h"
#include "platform/kit/notification_center.h"
#include "platform/store/object_context.h"

namespace qd {

// Neither deleted nor archived: what the library shows.
inline const QString kVisibleDocumentsFormat = QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE)");

using LibraryModuleFactory = std::function<std::shared_ptr<VXLedraUtil>()>;

class VXLedraLibraryBase {
 public:
  VXLedraLibraryBase() = default;
  virtual ~VXLedraLibraryBase();
  VXLedraLibraryBase(const VXLedraLibraryBase&) = delete;
  VXLedraLibraryBase& operator=(const VXLedraLibraryBase&) = delete;

  // Adds a kind of module to every library opened from now on; the id takes it away again.
  // Main thread.
  static int registerModuleFactory(LibraryModuleFactory factory);
  static void unregisterModuleFactory(int id);

  ObjectContext* moc() const { return moc_.get(); }
  // Opening hands the library its context here; work on a store without a package (the
  // record tests, reading a store of another library) does the same.
  void setMoc(std::unique_ptr<ObjectContext> moc);
  const std::vector<std::shared_ptr<VXLedraUtil>>& modules() const { return modules_; }
  // The documents shown: all records of the store at opening, then the visible ones.
  int64_t count() const { return count_; }

  // The folder observer of the running intake of promised files, or null. Setting one stops
  // and drops the previous one; closing stops and drops it.
  LumoDirectoryObserver* importFolderObserver() const { return importFolderObserver_.get(); }
  void setImportFolderObserver(std::unique_ptr<LumoDirectoryObserver> observer);

  // Processes pending changes and counts the visible documents; a new count is posted.
  void handleDocumentsCount();
  // The answer to NOTIFICATION_shouldCheckDocumentCount: a count known since the last full one
  // takes in the "inserted" documents the notification names (a bulk import adds hundreds of
  // batches, and a full count costs as much as the library is large); anything else is counted.
  void handleDocumentCountRequest(const ValueObject& change);
  // Processes pending changes and saves the context; failures are logged by the save.
  void saveDocument();

  // The search text of the library's window; empty until the first search.
  const QString& searchString() const { return searchString_; }
  // Stores the value when it is a text, else the empty text, and posts
  // NOTIFICATION_didChangeSearchString with what it stored.
  void setSearchString(const Value& value);
  // Adds the term a menu item carries (its data) to the search text after one blank; with no
  // search text yet the term becomes it. Anything but an item with a term is ignored.
  void doAddSearchTerm(QObject* sender);

 protected:
  // Drops the settings caches of the subclass with the context they belong to.
  virtual void contextWillChange() {}
  // Every record of the store, before the first full count.
  void setCount(int64_t count) {
    count_ = count;
    counted_ = false;
  }
  // Registers the save and count notifications and makes the modules, detached.
  void vxDocumentLoad();
  void setModuleLibraries(const std::shared_ptr<VXLedraLibrary>& library);
  // Removes the notification observers, detaches and drops the modules, saves and drops
  // the context. (User defaults reach their file at every write.)
  void closeBase();

 private:
  // Keeps the count, posting NOTIFICATION_didChangeDocumentCount when it changed.
  void noteCount(int64_t count);

  std::unique_ptr<ObjectContext> moc_;
  std::unique_ptr<LumoDirectoryObserver> importFolderObserver_;
  std::vector<std::shared_ptr<VXLedraUtil>> modules_;
  std::vector<NotificationCenter::ObserverId> observers_;
  int64_t count_ = 0;
  bool counted_ = false;  // count_ is that of the visible documents of the context
  QString searchString_;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_VX_LEDRA_LIBRARY_BASE_H_
