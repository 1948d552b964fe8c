/*
 * Drives the stack of info panels from the shown document, the library's settings and
 * notifications. setDocument first hands the document to the list and then calls handleUpdateView,
 * which picks the panel names and has the list build them. The notifications lead back into the
 * same handlers, so a rebuild takes one path whatever caused it. Each handler returns early while
 * the library or its settings are unavailable, leaving the view as it was.
 */
#include "inspector/panels/vx_info_view_controller.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "inspector/form_view.h"
#include "inspector/panels/info_panel_names.h"
#include "inspector/panels/view_tags.h"
#include "inspector/panels/vx_view_controllers_listed_view.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/user_defaults.h"
#include "platform/kit/value_text.h"
#include "ui_vx_info_view_controller.h"
#include "uikit/localize.h"
#include "uikit/modifier_keys.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace qd {

VXInfoViewController::VXInfoViewController(QObject* parent) : VXViewController(parent) {}

VXInfoViewController::~VXInfoViewController() { observers_.removeAll(); }

QWidget* VXInfoViewController::loadView() { return loadFormView(ui_); }

VXViewControllersListedView* VXInfoViewController::listViewController() const {
  return ui_ ? ui_->listViewController : nullptr;
}
QPushButton* VXInfoViewController::confirmButton() const { return ui_ ? ui_->confirmButton : nullptr; }
QPushButton* VXInfoViewController::rejectButton() const { return ui_ ? ui_->rejectButton : nullptr; }

void VXInfoViewController::setDocument(std::shared_ptr<DocumentSchema> document) {
  if (document == document_) return;
  // Loads the form, since ui_ is used below.
  view();
  if (document_) observers_.removeAll();
  // Must be read before the rebuild, which destroys the panel that holds the focused field.
  const int tag = focusedTag();
  document_ = std::move(document);
  // The list keeps the document for the panels it builds next. With a null document
  // handleUpdateView returns early, so the existing panels stay but have been handed null.
  ui_->listViewController->setDocument(document_);
  handleUpdateView();
  if (tag > 0) {
    // After the rebuild has been laid out.
    QTimer::singleShot(0, this, [this, tag] {
      // The field is looked up by tag because the former widget belonged to the old panels. The
      // new document may have no field with this tag; the focus is then left alone.
      if (QWidget* field = viewWithTag(view(), tag)) field->setFocus(Qt::OtherFocusReason);
    });
  }
  if (document_) addObservers();
}

int VXInfoViewController::focusedTag() {
  // Climbs from the focused widget to its nearest tagged ancestor, so focus in an inner part of a
  // field counts for the field. The view itself ends the climb.
  for (QWidget* at = QApplication::focusWidget(); at && view()->isAncestorOf(at); at = at->parentWidget()) {
    if (const int tag = viewTag(at); tag >= 0) return tag;
  }
  return -1;
}

void VXInfoViewController::addObservers() {
  observers_.observe(kShouldUpdateViewNotification, [this](const Notification&) { handleUpdateView(); });
  observers_.observe(kDidImportItemNotification, [this](const Notification& note) { handleUpdateBusy(note); });
  observers_.observe(kShouldUpdateConfirmButtonNotification, [this](const Notification&) { handleFlagsChanged(); });
}

void VXInfoViewController::handleUpdateView() {
  QD_SOFT_ASSERT_MSG(isMainThread(), QStringLiteral("Code running outside of main thread."));
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!document_ || !library || !library->moc()) return;
  const std::shared_ptr<SettingsSchema> settings = library->settingsSynced();
  if (!settings) return;
  view();
  ui_->listViewController->setViewControllersByNames(
      infoPanelNames(*document_, *settings, UserDefaults::standard().boolValue(QStringLiteral("Debug"))));
  handleFlagsChanged();
}

void VXInfoViewController::handleUpdateBusy(const Notification& notification) {
  if (!document_) return;
  const Value docId = notification.userInfo.count(QStringLiteral("docID"))
                          ? notification.userInfo.at(QStringLiteral("docID"))
                          : Value();
  // The import names its document by row; a full id names its entity too.
  const ObjectId shown = document_->objectId();
  // An object with row 12 and entity 3 has to match in both; a plain 12 is compared with the row
  // alone.
  const bool same = docId.isObject() ? docId[QStringLiteral("row")].asInt() == shown.row &&
                                           docId[QStringLiteral("entity")].asInt() == shown.entity
                                     : docId.asInt() == shown.row;
  if (same) handleUpdateView();
}

void VXInfoViewController::handleFlagsChanged() {
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!ui_ || !library || !library->moc()) return;
  const std::shared_ptr<SettingsSchema> settings = library->settingsSynced();
  // With payment switched off in the settings, the button keeps the title it has.
  if (!settings || !boolValue(settings->value(QStringLiteral("sShowPayment")))) return;
  // The Option key changes the title only for a document that reads as a receipt.
  const bool paid = document_ && document_->qyReadIsReceipt() && optionKeyIsDown();
  ui_->confirmButton->setText(localize(paid ? QStringLiteral("Confirm and Paid") : QStringLiteral("Confirm and Next")));
}

}  // namespace qd
