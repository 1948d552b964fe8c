// VXTreeController: the sidebar's content and selection, by node uid. It takes a new
// top-level list from the main view controller, keeps the selected node across rebuilds by
// uid (or selects the uid asked for next, as after creating a record), and decides what the
// detail area shows. The outline view shows its content. Main thread only.

#ifndef QUILLDESK_WINDOW_SIDEBAR_TREE_CONTROLLER_H_
#define QUILLDESK_WINDOW_SIDEBAR_TREE_CONTROLLER_H_

#include "window/sidebar/tree_object.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace qd {

class VXViewController;

class VXTreeController : public QObject {
  Q_OBJECT

 public:
  explicit VXTreeController(QObject* parent = nullptr);

  const TreeContent& content() const { return content_; }
  // Swaps the content; the selection moves to nextUIDToBeSelected when that node exists,
  // else stays on the node of the same uid, else on "all".
  void setContent(TreeContent content);

  TreeObjectPtr selectedNode() const;
  std::optional<QString> selectedUid() const { return selectedUid_; }
  // Selects the node of the uid when the content has one; false otherwise.
  bool selectNodeByUID(const QString& uid);

  void setNextUIDToBeSelected(const std::optional<QString>& uid) { nextUIDToBeSelected_ = uid; }
  std::optional<QString> nextUIDToBeSelected() const { return nextUIDToBeSelected_; }
  void setNextActivateEditing(bool on) { nextActivateEditing_ = on; }
  bool nextActivateEditing() const { return nextActivateEditing_; }
  // Asks the outline to edit the title of the node at the row (rows count the visible nodes).
  void becomeFirstResponderAtRow(int row);

  VXViewController* destinationViewController() const { return destination_; }
  void setDestinationViewController(VXViewController* controller);
  // The detail area shows the placeholder for an empty library, else the list.
  void doShowViewController();
  void doUpdatePlaceholder();

 Q_SIGNALS:
  void contentChanged();
  void selectionChanged(const QString& uid);
  void editingRequested(int row);
  void detailChanged();

 private:
  TreeContent content_;
  std::optional<QString> selectedUid_;
  std::optional<QString> nextUIDToBeSelected_;
  bool nextActivateEditing_ = false;
  QPointer<VXViewController> destination_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_TREE_CONTROLLER_H_
