// VXWindow: the base of the application's windows.
//
// It derives its library from its window controller and the current library, and commits any
// editing before it closes. When its form is complete it localises its title and toolbars.
// Main thread only.

#ifndef QUILLDESK_UIKIT_VX_WINDOW_H_
#define QUILLDESK_UIKIT_VX_WINDOW_H_

#include <QMainWindow>
#include <QPointer>
#include <QVariant>
#include <memory>

#include "uikit/current_library.h"
#include "uikit/form_loading.h"

namespace qd {

class VXWindowController;

class VXWindow : public QMainWindow, public FormAwakening {
  Q_OBJECT

 public:
  explicit VXWindow(QWidget* parent = nullptr);
  ~VXWindow() override;

  QVariant representedObject() const { return representedObject_; }
  void setRepresentedObject(const QVariant& object) { representedObject_ = object; }

  VXWindowController* windowController() const;

  // The current library. When the window controller's library is another one, or there is no
  // controller or library, "Library %1 not found in %2. Instead %3" is logged as a warning on
  // each call, and the current library is the answer all the same.
  std::shared_ptr<VXLedraLibrary> library() const;

  void awakeFromForm() override;

 public Q_SLOTS:
  // Confirms the sheet this window is: commits editing, reports return code 0, hides.
  void doConfirmSheet(QObject* sender);

 Q_SIGNALS:
  // The window controller, or its library, changed.
  void libraryChanged();
  void sheetEnded(int returnCode);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class VXWindowController;
  void setWindowController(VXWindowController* controller);

  QVariant representedObject_;
  QPointer<VXWindowController> windowController_;
  QMetaObject::Connection libraryConnection_;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_WINDOW_H_
