// The interface notifications: the 22 names through which the parts of the window, the
// library, the sync engine and the import module tell each other about changes, with the
// payload each one carries. The object of a notification travels in its user info under
// "object" (kNotificationObjectKey); the table says what it is.
//
// Every interface notification is posted on the main thread, so every observer runs there:
// postInterfaceNotification logs a post from another thread as a soft assertion and
// delivers it on the main thread. NotificationObservers ties observers to the lifetime of
// the object that holds it. Main thread, except postInterfaceNotification (any thread).

#ifndef QUILLDESK_FOUNDATION_INTERFACE_NOTIFICATIONS_H_
#define QUILLDESK_FOUNDATION_INTERFACE_NOTIFICATIONS_H_

#include "platform/kit/notification_center.h"

#include <QString>

#include <functional>
#include <vector>

namespace qd {

inline const QString kNotificationObjectKey = QStringLiteral("object");

// object: the text field that became first responder; user info "field": the same field.
inline const QString kDidActivateTextFieldNotification = QStringLiteral("NOTIFICATION_didActivateTextField");
// object: the text field that resigns; user info "field": the same field.
inline const QString kDidDeactivateTextFieldNotification = QStringLiteral("NOTIFICATION_didDeactivateTextField");
// object: the new count of live documents (integer).
inline const QString kDidChangeDocumentCountNotification = QStringLiteral("NOTIFICATION_didChangeDocumentCount");
// object: the new search text, or the filter button that changed (as sender).
inline const QString kDidChangeSearchStringNotification = QStringLiteral("NOTIFICATION_didChangeSearchString");
// user info: "docID" {"entity", "row"}, "docUID" (text or null), "session"; the sender is the session.
inline const QString kDidImportItemNotification = QStringLiteral("NOTIFICATION_didImportItem");
inline const QString kShouldCheckDocumentCountNotification =
    QStringLiteral("NOTIFICATION_shouldCheckDocumentCount");
// object: the uid of a contact or category record just created.
inline const QString kShouldOpenTreeItemNotification = QStringLiteral("NOTIFICATION_shouldOpenTreeItem");
// object: the payment reason text.
inline const QString kShouldPerformPaymentNotification = QStringLiteral("NOTIFICATION_shouldPerformPayment");
inline const QString kShouldSaveDocumentNotification = QStringLiteral("NOTIFICATION_shouldSaveDocument");
// object: the uid of a document.
inline const QString kShouldSelectDocumentByUIDNotification =
    QStringLiteral("NOTIFICATION_shouldSelectDocumentByUID");
// object: the uid of a sidebar node; anything that is not a text is ignored.
inline const QString kShouldSelectTreeNodeNotification = QStringLiteral("NOTIFICATION_shouldSelectTreeNode");
inline const QString kShouldUpdateBadgeNotification = QStringLiteral("NOTIFICATION_shouldUpdateBadge");
inline const QString kShouldUpdateConfirmButtonNotification =
    QStringLiteral("NOTIFICATION_shouldUpdateConfirmButton");
inline const QString kShouldUpdateDashboardNotification = QStringLiteral("NOTIFICATION_shouldUpdateDashboard");
inline const QString kShouldUpdatePDFViewNotification = QStringLiteral("NOTIFICATION_shouldUpdatePDFView");
// object: {"max", "value"}, integers; both 0 when the import queue is empty.
inline const QString kShouldUpdateProgressUINotification = QStringLiteral("NOTIFICATION_shouldUpdateProgressUI");
// user info: "entity" and "row" of the changed document's object id.
inline const QString kShouldUpdateTableCellNotification = QStringLiteral("NOTIFICATION_shouldUpdateTableCell");
// object: none; the Boolean true forces the sidebar to swap its content.
inline const QString kShouldUpdateTreeNotification = QStringLiteral("NOTIFICATION_shouldUpdateTree");
inline const QString kShouldUpdateTreeCellNotification = QStringLiteral("NOTIFICATION_shouldUpdateTreeCell");
// user info: "name" ("gross", "tax", "date" or ""), "color", "defaultColor", "action" ("add"/"set", with "tax").
inline const QString kShouldUpdateValueHighlightsNotification =
    QStringLiteral("NOTIFICATION_shouldUpdateValueHighlights");
inline const QString kShouldUpdateViewNotification = QStringLiteral("NOTIFICATION_shouldUpdateView");
// object: the changed file paths (array of texts).
inline const QString kWillUpdateWatchedFoldersListNotification =
    QStringLiteral("NOTIFICATION_willUpdateWatchedFoldersList");

// All 22, in the catalogue's order.
const std::vector<QString>& interfaceNotificationNames();

// The notification's object (user info "object"); missing when it has none.
Value notificationObject(const Notification& notification);

// Posts on the default center with the object (when not missing) under "object". Called off
// the main thread it logs "Code running outside of main thread." and posts on the main
// thread later; on the main thread all observers have run when it returns.
void postInterfaceNotification(const QString& name, const Value& object = Value(), const void* sender = nullptr,
                               ValueObject userInfo = {});

// Observers of the default center that live as long as this object: destroying it (or
// removeAll) removes every one. Handlers run on the main thread.
class NotificationObservers {
 public:
  NotificationObservers() = default;
  ~NotificationObservers();
  NotificationObservers(const NotificationObservers&) = delete;
  NotificationObservers& operator=(const NotificationObservers&) = delete;

  void observe(const QString& name, std::function<void(const Notification&)> handler);
  void removeAll();
  bool isEmpty() const { return ids_.empty(); }

 private:
  std::vector<NotificationCenter::ObserverId> ids_;
};

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_INTERFACE_NOTIFICATIONS_H_
