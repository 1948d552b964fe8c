// The sidebar as the window shows it, as data: what `quilldesk --dump-sidebar` prints and
// what tests compare. Made by the same factory and badge pass as the window.

#ifndef QUILLDESK_WINDOW_SIDEBAR_DUMP_H_
#define QUILLDESK_WINDOW_SIDEBAR_DUMP_H_

#include "platform/kit/value.h"
#include "window/sidebar/tree_object.h"

namespace qd {

class VXLedraLibrary;

// [{"uid", "title", "badge" (text or null), "children": [...]}, ...] in display order.
Value sidebarDumpValue(const TreeContent& content);
// Builds the library's sidebar and counts its badges (in a child context, off the main
// thread, waiting for it). Main thread; an empty list without a context.
TreeContent sidebarContentWithBadges(VXLedraLibrary& library);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_DUMP_H_
