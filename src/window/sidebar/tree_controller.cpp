#include "window/sidebar/tree_controller.h"

#include "uikit/vx_view_controller.h"

namespace qd {

VXTreeController::VXTreeController(QObject* parent) : QObject(parent) {}

void VXTreeController::setContent(TreeContent content) {
  content_ = std::move(content);
  std::optional<QString> wanted = selectedUid_;
  if (nextUIDToBeSelected_ && findNodeByUID(content_, *nextUIDToBeSelected_)) {
    wanted = nextUIDToBeSelected_;
    nextUIDToBeSelected_.reset();
    if (nextActivateEditing_) {
      nextActivateEditing_ = false;
      int row = 0, found = -1;
      forEachNode(content_, [&](TreeObject& node) {
        if (node.uid() == wanted) found = row;
        ++row;
      });
      if (found >= 0) Q_EMIT editingRequested(found);
    }
  }
  if (!wanted || !findNodeByUID(content_, *wanted)) wanted = tree_uid::kAll;
  const bool changed = wanted != selectedUid_;
  selectedUid_ = wanted;
  Q_EMIT contentChanged();
  if (changed) Q_EMIT selectionChanged(*selectedUid_);
}

TreeObjectPtr VXTreeController::selectedNode() const {
  return selectedUid_ ? findNodeByUID(content_, *selectedUid_) : nullptr;
}

bool VXTreeController::selectNodeByUID(const QString& uid) {
  if (!findNodeByUID(content_, uid)) return false;
  if (selectedUid_ != uid) {
    selectedUid_ = uid;
    Q_EMIT selectionChanged(uid);
  }
  return true;
}

void VXTreeController::becomeFirstResponderAtRow(int row) { Q_EMIT editingRequested(row); }

void VXTreeController::setDestinationViewController(VXViewController* controller) {
  destination_ = controller;
  Q_EMIT detailChanged();
}

void VXTreeController::doShowViewController() {
  destination_ = nullptr;
  Q_EMIT detailChanged();
}

void VXTreeController::doUpdatePlaceholder() { Q_EMIT detailChanged(); }

}  // namespace qd
