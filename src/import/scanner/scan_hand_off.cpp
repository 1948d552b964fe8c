/*
 * Encodes a scanned page as PNG and passes such bytes to the library's import module on the main
 * thread, each page under a new session.
 */
#include "import/scanner/scan_hand_off.h"

#include "import/module/vx_import.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/lumo_queue.h"
#include "platform/kit/serial_queue.h"

#include <QBuffer>

namespace qd {

QByteArray pageAsPng(const QImage& page) {
  QByteArray bytes;
  if (page.isNull()) return bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  page.save(&buffer, "PNG");
  return bytes;
}

VXImportSessionPtr handleScanData(const std::shared_ptr<VXLedraLibrary>& library, const QByteArray& png) {
  std::shared_ptr<VXImport> import = library ? VXImport::of(*library) : nullptr;
  if (!import || png.isEmpty()) return nullptr;
  auto session = std::make_shared<VXImportSession>();
  session->setSelectAfterImport(true);
  if (LumoQueue::isMain()) {
    import->addImportWithData(png, QStringLiteral("image/png"), session);
    return session;
  }
  // The posted call holds the module weakly: if it is gone by then the page is dropped, although
  // the caller already has a session.
  std::weak_ptr<VXImport> weak = import;
  postToMain([weak, session, png] {
    if (std::shared_ptr<VXImport> import = weak.lock()) import->addImportWithData(png, QStringLiteral("image/png"), session);
  });
  return session;
}

}  // namespace qd
