// VXLibraryWindow: the one window of an open library.
//
// It accepts dropped files and data and hands them to the library's pasteboard reader, takes
// images offered by other applications while an import menu allows it, lets registered view
// controllers answer menu actions although they are not in the responder chain, shows or hides
// its title by the preference "showWindowTitle", and turns modifier-key changes into the
// notification "NOTIFICATION_shouldUpdateConfirmButton". It never shows an unsaved mark: the
// library saves through its object context. Main thread only.

#ifndef QUILLDESK_LIBRARY_WINDOW_VX_LIBRARY_WINDOW_H_
#define QUILLDESK_LIBRARY_WINDOW_VX_LIBRARY_WINDOW_H_

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "foundation/interface_notifications.h"
#include "uikit/vx_view.h"
#include "uikit/vx_window.h"

class QMimeData;

namespace qd {

class VXLedraLibrary;

inline const QString kShowWindowTitleDefaultsKey = QStringLiteral("showWindowTitle");

// Reads dropped or offered data into a library (a new document for each file); true when
// something was taken. The import subsystem installs it; until then nothing is accepted.
using LibraryPasteboardReader =
    std::function<bool(const QMimeData& data, const std::shared_ptr<VXLedraLibrary>&)>;
void setLibraryPasteboardReader(LibraryPasteboardReader reader);

class VXLibraryWindow : public VXWindow {
  Q_OBJECT
  // Menu buttons of the interface switch it while their menus are open.
  Q_PROPERTY(bool allowContinuity READ allowContinuity WRITE setAllowContinuity)

 public:
  explicit VXLibraryWindow(QWidget* parent = nullptr);
  ~VXLibraryWindow() override;

  // The formats of the types a drop may carry (import/pasteboard/pasteboard_types.h).
  static QStringList supportedTypes();
  // What other applications may offer while continuity is on: the readable images and PDF.
  static QStringList conformingTypes();

  void awakeFromForm() override;

  bool allowContinuity() const { return allowContinuity_; }
  void setAllowContinuity(bool allow) { allowContinuity_ = allow; }
  // Data another application offers: taken only while continuity is on and when it carries a
  // conforming type; false otherwise.
  bool readSelectionFromPasteboard(const QMimeData& data);

  void registerSupplementalTarget(QObject* target);
  void unregisterSupplementalTarget(QObject* target);
  // The first registered target, in order of registration, that handles action and is shown:
  // a view controller whose view is in a window, or another object that lives in a window.
  // nullptr when none is: the responder chain, asked first, had no target either.
  QObject* supplementalTargetForAction(const QByteArray& action, QObject* sender) const;
  // Sends action to the responder chain's target, else to the supplemental one; false when
  // neither handles it.
  bool sendActionToTarget(const QByteArray& action, QObject* sender);

  // The title shown while the preference "showWindowTitle" is on; the bar stays empty otherwise.
  QString titleText() const { return titleText_; }
  void setTitleText(const QString& title);

  void setShareButton(QAbstractButton* button) { shareButton_ = button; }
  void setMainView(VXView* view) { mainView_ = view; }
  VXView* mainView() const { return mainView_; }

 public Q_SLOTS:
  // With a sender the title is updated on the next turn of the event loop; without one at once.
  void doUpdateWindowTitle(QObject* sender);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool didInit_ = false;
  bool allowContinuity_ = false;
  QList<QPointer<QObject>> supplementalTargets_;
  QString titleText_;
  QPointer<QAbstractButton> shareButton_;
  QPointer<VXView> mainView_;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_VX_LIBRARY_WINDOW_H_
