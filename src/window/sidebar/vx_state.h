// VXState: a library's small interface state: the sidebar node the document list shows. One
// per library, made with the library's modules; the document list sets the node whenever it
// takes a new one, and document cells read it to know which list they are in. Equal only to
// itself. Main thread only.

#ifndef QUILLDESK_WINDOW_SIDEBAR_VX_STATE_H_
#define QUILLDESK_WINDOW_SIDEBAR_VX_STATE_H_

#include "library/vx_ledra_util.h"
#include "window/sidebar/tree_object.h"

#include <QString>

namespace qd {

class VXState : public VXLedraUtil {
 public:
  // Gives every library opened from now on its state object. Main thread, at start.
  static void registerWithLibraries();
  static std::shared_ptr<VXState> of(const VXLedraLibrary& library);

  TreeObjectPtr currentTreeObject() const { return currentTreeObject_; }
  void setCurrentTreeObject(TreeObjectPtr node) { currentTreeObject_ = std::move(node); }
  // "<VXState: currentTreeObject=<class uid>>", "(null)" without a node.
  QString description() const;

 private:
  TreeObjectPtr currentTreeObject_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_VX_STATE_H_
