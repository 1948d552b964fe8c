// VXTreeFactory: builds the sidebar's list of nodes from a library's records and counts
// their badges. It is a module of the open library (closing detaches it before the context
// goes, and the sidebar's queues stop with it).
//
// generateContent runs on the queue of the context it is given: the main context for the
// first build, a private child context on the render queue afterwards; it reads records there
// and keeps only values and object ids. updateBadgeCounts runs off the main thread in a child
// context; updateBadges copies the counts into nodes on the main thread. The counts are
// guarded by a mutex of their own.

#ifndef QUILLDESK_WINDOW_SIDEBAR_TREE_FACTORY_H_
#define QUILLDESK_WINDOW_SIDEBAR_TREE_FACTORY_H_

#include "library/vx_ledra_util.h"
#include "platform/store/object_context.h"
#include "window/sidebar/date_period_names.h"
#include "window/sidebar/sidebar_settings.h"
#include "window/sidebar/tree_object.h"

#include <QDateTime>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace qd {

class VXTreeFactory : public VXLedraUtil {
 public:
  VXTreeFactory();
  ~VXTreeFactory() override;

  // Makes every library opened from now on get a tree factory. Main thread, at start.
  static void registerWithLibraries();
  // The library's factory; null when it has none.
  static std::shared_ptr<VXTreeFactory> of(const VXLedraLibrary& library);

  // The top-level nodes, built from the context (on its queue) with the settings.
  TreeContent generateContent(ObjectContext& context, const SidebarSettings& settings);
  // The list of the last build.
  TreeContent nodes() const;

  // Counts the badge predicates of the nodes and their descendants, and the documents of
  // every record node, in the context; storedOnly when no context of its chain has unsaved
  // changes, so that grouped queries of the store may answer. Off the main thread (logged,
  // then done anyway). Returns the documents of each of alsoCount, counted in the same pass.
  std::vector<int64_t> updateBadgeCounts(const TreeContent& nodes, ObjectContext& context, bool storedOnly,
                                         const std::vector<Predicate>& alsoCount = {});
  // Gives the nodes their last counted badges and record counts. Main thread.
  void updateBadges(const TreeContent& nodes) const;
  // The last counts by predicate text; counts of 0 are not kept.
  std::map<QString, int64_t> badgeCounts() const;

  // Called when the factory is detached from its library, before the library's context goes.
  void setDetachHandler(std::function<void()> handler) { detachHandler_ = std::move(handler); }

 protected:
  void removeObservers() override;

 private:
  DatePeriodNames periodNames_;
  mutable std::mutex mutex_;
  TreeContent nodes_;                     // GUARDED_BY(mutex_)
  std::map<QString, int64_t> counts_;     // GUARDED_BY(mutex_)
  std::function<void()> detachHandler_;   // main thread
};

// The start of the recent imports: the later of the newest import group's creation minus a
// day and the stored reset time (importDateRecent, seconds since 1970, when above 0); the
// start of today when there is neither. On the context's queue.
QDateTime recentImportThreshold(ObjectContext& context, float importDateRecent);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_TREE_FACTORY_H_
