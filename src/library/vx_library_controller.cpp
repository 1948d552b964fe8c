/*
 * Opens libraries in two stages: the request sets the busy flag and stores the URL, then a
 * callback posted to the main loop closes, reads and reports.
 */
#include "library/vx_library_controller.h"

#include "foundation/logger.h"
#include "platform/kit/serial_queue.h"
#include "platform/kit/user_defaults.h"

namespace qd {

VXLibraryController::~VXLibraryController() { closeAllDocuments(); }

void VXLibraryController::openDocumentWithContentsOfURL(const QUrl& url, OpenCompletion completion) {
  const LumoLogger& log = LumoLogger::log();
  log.info(QStringLiteral("Open document %1").arg(url.toString()));
  if (isCurrentlyOpening_) {
    log.warn(QStringLiteral("Cannot open %1 because another opening process is currently happening.")
                 .arg(url.toString()));
    return;
  }
  isCurrentlyOpening_ = true;
  UserDefaults::standard().setValue(kLastOpenDocumentUrlKey, Value(url.toString()));
  postToMain([this, alive = std::weak_ptr<int>(alive_), url, completion = std::move(completion)] {
    // The controller may be gone by the time this runs, so the check precedes every use of a
    // member.
    if (alive.expired()) return;
    // Every library is closed first, so a library asked for again is read afresh.
    closeAllDocuments();
    std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
    // On failure completion gets a null library with the error, and documents() stays empty
    // because the previous library is already closed.
    const std::optional<DocumentReadError> error = library->read(url);
    if (error)
      library.reset();
    else
      documents_.push_back(library);
    if (completion) completion(library, error);
    // Cleared after completion, so an opening requested directly from inside completion is
    // refused.
    isCurrentlyOpening_ = false;
  });
}

void VXLibraryController::closeAllDocuments() {
  for (const std::shared_ptr<VXLedraLibrary>& library : documents_) library->close();
  documents_.clear();
}

}  // namespace qd
