// Asks the sidebar to show the recently imported documents, as every clipboard import does.

#ifndef QUILLDESK_IMPORT_PASTEBOARD_RECENT_IMPORTS_H_
#define QUILLDESK_IMPORT_PASTEBOARD_RECENT_IMPORTS_H_

namespace qd {

void selectRecentImports();

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PASTEBOARD_RECENT_IMPORTS_H_
