/*
 * Wraps the default notification center for the interface's own notifications. Posting folds the
 * object into the user info, where notificationObject finds it again, and moves the delivery to
 * the main thread when needed. NotificationObservers collects the ids of its registrations so that
 * they can be withdrawn together.
 */
#include "foundation/interface_notifications.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"

namespace qd {

const std::vector<QString>& interfaceNotificationNames() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const std::vector<QString> names = {
      kDidActivateTextFieldNotification,      kDidDeactivateTextFieldNotification,
      kDidChangeDocumentCountNotification,    kDidChangeSearchStringNotification,
      kDidImportItemNotification,             kShouldCheckDocumentCountNotification,
      kShouldOpenTreeItemNotification,        kShouldPerformPaymentNotification,
      kShouldSaveDocumentNotification,        kShouldSelectDocumentByUIDNotification,
      kShouldSelectTreeNodeNotification,      kShouldUpdateBadgeNotification,
      kShouldUpdateConfirmButtonNotification, kShouldUpdateDashboardNotification,
      kShouldUpdatePDFViewNotification,       kShouldUpdateProgressUINotification,
      kShouldUpdateTableCellNotification,     kShouldUpdateTreeNotification,
      kShouldUpdateTreeCellNotification,      kShouldUpdateValueHighlightsNotification,
      kShouldUpdateViewNotification,          kWillUpdateWatchedFoldersListNotification};
  return names;
}

Value notificationObject(const Notification& notification) {
  auto found = notification.userInfo.find(kNotificationObjectKey);
  return found == notification.userInfo.end() ? Value() : found->second;
}

void postInterfaceNotification(const QString& name, const Value& object, const void* sender, ValueObject userInfo) {
  // A given object replaces any "object" entry already in userInfo; a missing one leaves such an
  // entry as it is.
  if (!object.isMissing()) userInfo[kNotificationObjectKey] = object;
  if (!isMainThread()) {
    softAssertFailed("!!([LumoQueue isMain])", QStringLiteral("Code running outside of main thread."));
    // The user info moves into the task, but the sender is captured as a bare pointer, so nothing
    // here keeps it alive until the task runs.
    postToMain([name, sender, userInfo = std::move(userInfo)]() mutable {
      NotificationCenter::defaultCenter().post(name, sender, std::move(userInfo));
    });
    return;
  }
  NotificationCenter::defaultCenter().post(name, sender, std::move(userInfo));
}

NotificationObservers::~NotificationObservers() { removeAll(); }

void NotificationObservers::observe(const QString& name, std::function<void(const Notification&)> handler) {
  // The id is the only handle for removing this observer later, so it must be kept.
  ids_.push_back(NotificationCenter::defaultCenter().addObserver(name, nullptr, std::move(handler),
                                                                 NotificationCenter::Delivery::MainThread));
}

void NotificationObservers::removeAll() {
  for (NotificationCenter::ObserverId id : ids_) NotificationCenter::defaultCenter().removeObserver(id);
  // Clearing the ids makes a second call do nothing, so the destructor may follow an explicit
  // removeAll.
  ids_.clear();
}

}  // namespace qd
