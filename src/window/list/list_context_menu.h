// The document list's context menu: the commands on the documents it was opened on, each
// item named by its action and checked against the list's menu rules whenever the menu shows.
// Main thread only.

#ifndef QUILLDESK_WINDOW_LIST_LIST_CONTEXT_MENU_H_
#define QUILLDESK_WINDOW_LIST_LIST_CONTEXT_MENU_H_

class QMenu;
class QWidget;

namespace qd {

class VXDocumentListViewController;

QMenu* buildListContextMenu(VXDocumentListViewController* list, QWidget* parent);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_LIST_CONTEXT_MENU_H_
