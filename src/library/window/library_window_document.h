// LibraryWindowDocument: one open library shown in its window. Opening reads the package, makes
// the window with its loading overlay and shows it; the overlay gives way to the main view when
// the library's first sync round has finished. Closing the window closes the library.
//
// The first sync round ends with the notification below, posted by the sync engine with the
// library as sender after the library's own finishLoading(). A library opened without a sync
// engine has no round to wait for: its loading counts as finished once it has been read.
// Main thread only.

#ifndef QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_DOCUMENT_H_
#define QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_DOCUMENT_H_

#include "library/document_read_error.h"
#include "platform/kit/notification_center.h"

#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

namespace qd {

class VXLedraLibrary;
class VXLedraWindowController;

inline const QString kLibraryDidFinishFirstSyncNotification =
    QStringLiteral("NOTIFICATION_libraryDidFinishFirstSync");

class LibraryWindowDocument : public QObject {
  Q_OBJECT

 public:
  // The library at url in its shown window; nothing, with the reason in *error, when the package
  // does not open (the failed library is closed again).
  static std::unique_ptr<LibraryWindowDocument> open(const QUrl& url, std::optional<DocumentReadError>* error);
  ~LibraryWindowDocument() override;

  const std::shared_ptr<VXLedraLibrary>& library() const { return library_; }
  VXLedraWindowController* windowController() const { return controller_.get(); }

  // Closes the library (once) and its window.
  void close();

 Q_SIGNALS:
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LibraryWindowDocument(std::shared_ptr<VXLedraLibrary> library);
  void firstSyncDidFinish();

  std::shared_ptr<VXLedraLibrary> library_;
  std::unique_ptr<VXLedraWindowController> controller_;
  NotificationCenter::ObserverId firstSyncObserver_ = 0;
  bool closed_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_DOCUMENT_H_
