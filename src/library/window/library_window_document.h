// LibraryWindowDocument: one open library shown in its window, with the loading overlay until the
// library's first sync round has finished, then the main view. Closing the window closes the
// library; a library that closes by itself (to be rebuilt) takes its window with it.
//
// The first sync round ends with the notification below, posted by the sync run with the library
// as sender after the library's own finishLoading(). Until sync runs announce it (see
// setSyncRunsFinishLoading), there is no round to wait for: loading counts as finished once the
// library has been read.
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

// Whether the first sync run of an opened library posts the notification above; false until the
// sync run says so when it is installed. Main thread, at start.
void setSyncRunsFinishLoading(bool posts);

class LibraryWindowDocument : public QObject {
  Q_OBJECT

 public:
  // Shows a library that has been read (VXLibraryController) in a new window; without
  // display the window is made but stays hidden until showWindow.
  static std::unique_ptr<LibraryWindowDocument> show(std::shared_ptr<VXLedraLibrary> library, bool display = true);
  void showWindow();
  ~LibraryWindowDocument() override;

  const std::shared_ptr<VXLedraLibrary>& library() const { return library_; }
  VXLedraWindowController* windowController() const { return controller_.get(); }

  // Closes the library (once) and its window.
  void close();

 Q_SIGNALS:
  // The window and the library were closed here (the user closed the window).
  void closed();
  // The library closed by itself; its window went with it.
  void libraryClosed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LibraryWindowDocument(std::shared_ptr<VXLedraLibrary> library, bool display);
  void firstSyncDidFinish();
  void libraryDidClose();
  void closeWindow();

  std::shared_ptr<VXLedraLibrary> library_;
  std::unique_ptr<VXLedraWindowController> controller_;
  NotificationCenter::ObserverId firstSyncObserver_ = 0;
  NotificationCenter::ObserverId libraryCloseObserver_ = 0;
  bool closed_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_DOCUMENT_H_
