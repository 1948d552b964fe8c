// The road of a scanned page into the library: the page as PNG bytes with its resolution,
// imported in an import session of its own that selects the new document.

#ifndef QUILLDESK_IMPORT_SCANNER_SCAN_HAND_OFF_H_
#define QUILLDESK_IMPORT_SCANNER_SCAN_HAND_OFF_H_

#include "import/module/vx_import_session.h"

#include <QByteArray>
#include <QImage>

namespace qd {

class VXLedraLibrary;

// PNG bytes of the page, its dots per metre kept; empty for a null image.
QByteArray pageAsPng(const QImage& page);
// Queues the import of one page (at once on the main thread, else posted there); returns its session (null when the
// library has no import module). Any thread.
VXImportSessionPtr handleScanData(const std::shared_ptr<VXLedraLibrary>& library, const QByteArray& png);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SCANNER_SCAN_HAND_OFF_H_
