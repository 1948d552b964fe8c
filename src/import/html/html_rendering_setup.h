// What the web engine needs before the application object exists: shared OpenGL contexts,
// the "cid:" scheme that mail bodies use for their pictures, as root no sandbox (the engine
// aborts otherwise), and few allocator arenas for its many threads. Called once by main()
// and by test programs that render.

#ifndef QUILLDESK_IMPORT_HTML_HTML_RENDERING_SETUP_H_
#define QUILLDESK_IMPORT_HTML_HTML_RENDERING_SETUP_H_

#include <QByteArray>

namespace qd {

inline const QByteArray kContentIdScheme = QByteArrayLiteral("cid");

// Before QApplication; main thread.
void prepareHTMLRendering();

}  // namespace qd

#endif  // QUILLDESK_IMPORT_HTML_HTML_RENDERING_SETUP_H_
