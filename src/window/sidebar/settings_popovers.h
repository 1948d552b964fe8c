// The edit popovers of the sidebar's contact, category and tag nodes. VXPopover is a popup
// frame shown at the right edge of the row's action button; its content is a
// qySettingsPopoverViewController, which edits its represented record (a BaseSchemaPtr) in
// place: title and notes, for contacts also the IBAN. The record's context is not saved by
// the edits or by archiving (the library's next save stores them); deleting asks first and
// saves at once. Main thread only.

#ifndef QUILLDESK_WINDOW_SIDEBAR_SETTINGS_POPOVERS_H_
#define QUILLDESK_WINDOW_SIDEBAR_SETTINGS_POPOVERS_H_

#include "uikit/vx_view_controller.h"
#include "window/sidebar/tree_object.h"

#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>

namespace qd {

class BaseSchema;

class VXPopover : public QFrame {
  Q_OBJECT

 public:
  explicit VXPopover(QWidget* parent = nullptr);
  // Shows the content's view beside the anchor rectangle (in anchor's coordinates), on its
  // right edge.
  void showRelativeTo(QWidget* anchor, const QRect& rect, VXViewController* content);
  // Closes and goes, also when something else has hidden it already.
  void performClose() {
    close();
    deleteLater();
  }
  VXViewController* contentViewController() const { return content_.get(); }

 private:
  std::unique_ptr<VXViewController> content_;
};

class qySettingsPopoverViewController : public VXViewController {
  Q_OBJECT

 public:
  using VXViewController::VXViewController;

  VXPopover* popover() const { return popover_; }
  void setPopover(VXPopover* popover) { popover_ = popover; }
  // The edited record; nothing when the represented object is none.
  std::shared_ptr<BaseSchema> record() const;

  QLineEdit* titleField() const { return titleField_; }
  QPlainTextEdit* notesField() const { return notesField_; }

 public Q_SLOTS:
  void doToggleArchive();
  // Asks "Are you sure…" application-modally; Yes marks the record deleted and saves.
  void doDelete();
  void doOK();

 protected:
  QWidget* loadView() override;
  // Fields a subclass adds below title and notes.
  virtual void addFields(QWidget* /*view*/, QFormLayout* /*form*/) {}
  void close();

 private:
  QPointer<VXPopover> popover_;
  QPointer<QLineEdit> titleField_;
  QPointer<QPlainTextEdit> notesField_;
};

class VXSettingsContactViewController : public qySettingsPopoverViewController {
  Q_OBJECT

 public:
  using qySettingsPopoverViewController::qySettingsPopoverViewController;
  QLineEdit* ibanField() const { return ibanField_; }

 protected:
  void addFields(QWidget* view, QFormLayout* form) override;

 private:
  // An IBAN that does not validate stays in the field, which keeps editing; empty clears it.
  void commitIban();

  QPointer<QLineEdit> ibanField_;
};

class VXSettingsCategoryViewController : public qySettingsPopoverViewController {
  Q_OBJECT
  using qySettingsPopoverViewController::qySettingsPopoverViewController;
};

class VXSettingsTagViewController : public qySettingsPopoverViewController {
  Q_OBJECT
  using qySettingsPopoverViewController::qySettingsPopoverViewController;
};

// A new popover controller for a contact, category or tag node; nullptr for other nodes.
std::unique_ptr<qySettingsPopoverViewController> settingsViewControllerFor(const TreeObject& node);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_SETTINGS_POPOVERS_H_
