// VXLibraryController: the one way libraries are opened. One library is open at a time: an
// opening closes every open library first and refuses to start while another opening is
// under way; the library asked for last is remembered under VXPrefLastOpenDocumentURL for
// the next start.
//
// Main thread only.

#ifndef QUILLDESK_LIBRARY_VX_LIBRARY_CONTROLLER_H_
#define QUILLDESK_LIBRARY_VX_LIBRARY_CONTROLLER_H_

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "library/vx_ledra_library.h"

namespace qd {

inline const QString kLastOpenDocumentUrlKey = QStringLiteral("VXPrefLastOpenDocumentURL");

class VXLibraryController {
 public:
  // The opened library or nothing, and why it did not open.
  using OpenCompletion =
      std::function<void(std::shared_ptr<VXLedraLibrary>, std::optional<DocumentReadError> error)>;

  VXLibraryController() = default;
  ~VXLibraryController();
  VXLibraryController(const VXLibraryController&) = delete;
  VXLibraryController& operator=(const VXLibraryController&) = delete;

  // Remembers the URL, then, on the main event loop, closes the open libraries, reads the
  // package and calls completion; the opening ends after it. While an opening is under way
  // a further request is only logged: its completion never runs and its URL is not
  // remembered.
  void openDocumentWithContentsOfURL(const QUrl& url, OpenCompletion completion);
  bool isCurrentlyOpening() const { return isCurrentlyOpening_; }
  const std::vector<std::shared_ptr<VXLedraLibrary>>& documents() const { return documents_; }
  // Closes and forgets every open library.
  void closeAllDocuments();

 private:
  bool isCurrentlyOpening_ = false;
  std::vector<std::shared_ptr<VXLedraLibrary>> documents_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // queued openings check it
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_VX_LIBRARY_CONTROLLER_H_
