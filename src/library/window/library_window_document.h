// LibraryWindowDocument: one open library shown in its window, with the loading overlay until the
// library's first sync round has finished, then the main view. Closing the window closes the
// library.
//
// The first sync round ends with the notification below, posted by the sync engine with the
// library as sender after the library's own finishLoading(). A library opened without a sync
// engine has no round to wait for: its loading counts as finished once it has been read.
// Main thread only.

#ifndef QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_DOCUMENT_H_
#define QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_DOCUMENT_H_

#include <QObject>
#include <memory>

#include "platform/kit/notification_center.h"

namespace qd {

class VXLedraLibrary;
class VXLedraWindowController;

inline const QString kLibraryDidFinishFirstSyncNotification =
    QStringLiteral("NOTIFICATION_libraryDidFinishFirstSync");

class LibraryWindowDocument : public QObject {
  Q_OBJECT

 public:
  // Shows a library that has been read (VXLibraryController) in a new window.
  static std::unique_ptr<LibraryWindowDocument> show(std::shared_ptr<VXLedraLibrary> library);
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
