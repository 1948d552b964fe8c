// VXWindowController: the controller of one VXWindow, with the object the window shows and the
// library it belongs to. It owns its window. In the responder chain it follows its window.
// Main thread only.

#ifndef QUILLDESK_UIKIT_VX_WINDOW_CONTROLLER_H_
#define QUILLDESK_UIKIT_VX_WINDOW_CONTROLLER_H_

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>

#include "uikit/current_library.h"

namespace qd {

class VXWindow;

class VXWindowController : public QObject {
  Q_OBJECT

 public:
  explicit VXWindowController(QObject* parent = nullptr);
  // Deletes the window.
  ~VXWindowController() override;

  VXWindow* window() const { return window_; }
  // Takes the window over; the previous one is let go (not deleted).
  void setWindow(VXWindow* window);

  QVariant representedObject() const { return representedObject_; }
  void setRepresentedObject(const QVariant& object) { representedObject_ = object; }

  // Held weakly: the library document owns its libraries.
  std::shared_ptr<VXLedraLibrary> library() const { return library_.lock(); }
  void setLibrary(const std::shared_ptr<VXLedraLibrary>& library);

 Q_SIGNALS:
  void libraryChanged();

 private:
  QPointer<VXWindow> window_;
  QVariant representedObject_;
  std::weak_ptr<VXLedraLibrary> library_;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_WINDOW_CONTROLLER_H_
