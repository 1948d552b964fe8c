/*
 * Shows a popup form for editing a contact, category or tag from the sidebar. VXPopover places a
 * controller's view beside its anchor; the base controller builds the shared fields and buttons,
 * and addFields gives subclasses room for their own rows. Field edits go to the record as they are
 * made, so OK has nothing left to apply and only closes. Of the actions here, deletion alone saves
 * the context itself.
 */
#include "window/sidebar/settings_popovers.h"

#include "foundation/interface_notifications.h"
#include "import/parsers/vx_receipt_parser_bank.h"
#include "model/base_schema.h"
#include "platform/store/context_operations.h"
#include "platform/store/object_context.h"
#include "uikit/localize.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace qd {

// Qt closes a popup on a click outside it, and WA_DeleteOnClose then destroys it. It must
// therefore live on the heap, and whoever keeps a pointer to it needs a guarded one.
VXPopover::VXPopover(QWidget* parent) : QFrame(parent, Qt::Popup) {
  setObjectName(QStringLiteral("popover"));
  setFrameShape(QFrame::StyledPanel);
  setAttribute(Qt::WA_DeleteOnClose);
  new QVBoxLayout(this);
}

void VXPopover::showRelativeTo(QWidget* anchor, const QRect& rect, VXViewController* content) {
  // The popover takes the controller over here, so the caller must not delete it.
  content_.reset(content);
  layout()->addWidget(content->view());
  // The size has to be settled before the move, because the vertical centring reads height().
  adjustSize();
  // A popup is placed in screen coordinates. QRect::right() is the last column inside the
  // rectangle, so + 1 is its outer edge. With the centre at y = 300 and a height of 200, the
  // popover's top lands at 200.
  const QPoint edge = anchor->mapToGlobal(QPoint(rect.right() + 1, rect.center().y()));
  move(edge.x(), edge.y() - height() / 2);
  show();
}

std::shared_ptr<BaseSchema> qySettingsPopoverViewController::record() const {
  // Gives null when the represented object holds no record of this type, so every user of it tests
  // the result first.
  return representedObject().value<std::shared_ptr<BaseSchema>>();
}

QWidget* qySettingsPopoverViewController::loadView() {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("settingsPopover"));
  auto* column = new QVBoxLayout(view);
  auto* form = new QFormLayout;
  const std::shared_ptr<BaseSchema> edited = record();
  titleField_ = new QLineEdit(edited ? edited->title() : QString(), view);
  titleField_->setObjectName(QStringLiteral("titleField"));
  // Written when the field is left or Return is pressed. The record is looked up at that moment
  // instead of being captured, so the connection does not keep it alive.
  connect(titleField_, &QLineEdit::editingFinished, this, [this] {
    if (std::shared_ptr<BaseSchema> record = this->record()) record->setValue(QStringLiteral("title"), Value(titleField_->text()));
  });
  notesField_ = new QPlainTextEdit(edited ? edited->text(QStringLiteral("notes")).value_or(QString()) : QString(), view);
  notesField_->setObjectName(QStringLiteral("notesField"));
  notesField_->setFixedHeight(60);
  // QPlainTextEdit has no editingFinished signal, so the notes are written at every change of the
  // text.
  connect(notesField_, &QPlainTextEdit::textChanged, this, [this] {
    if (std::shared_ptr<BaseSchema> record = this->record())
      record->setValue(QStringLiteral("notes"), Value(notesField_->toPlainText()));
  });
  form->addRow(localize(QStringLiteral("Title")), titleField_);
  form->addRow(localize(QStringLiteral("Notes")), notesField_);
  addFields(view, form);
  column->addLayout(form);
  auto* buttons = new QHBoxLayout;
  // The caption is chosen once, as the view loads. doToggleArchive closes the popover, so it need
  // not change afterwards.
  auto* archive = new QPushButton(localize(edited && edited->isArchived() ? QStringLiteral("Unarchive")
                                                                          : QStringLiteral("Archive")), view);
  archive->setObjectName(QStringLiteral("archiveButton"));
  connect(archive, &QPushButton::clicked, this, &qySettingsPopoverViewController::doToggleArchive);
  auto* remove = new QPushButton(localize(QStringLiteral("Delete")), view);
  remove->setObjectName(QStringLiteral("deleteButton"));
  connect(remove, &QPushButton::clicked, this, &qySettingsPopoverViewController::doDelete);
  auto* ok = new QPushButton(localize(QStringLiteral("OK")), view);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &qySettingsPopoverViewController::doOK);
  buttons->addWidget(archive);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  column->addLayout(buttons);
  return view;
}

void qySettingsPopoverViewController::close() {
  if (popover_) popover_->performClose();
}

void qySettingsPopoverViewController::doToggleArchive() {
  const std::shared_ptr<BaseSchema> edited = record();
  if (!edited) return;
  edited->setValue(QStringLiteral("archived"), Value(!edited->isArchived()));
  close();
}

void qySettingsPopoverViewController::doDelete() {
  const std::shared_ptr<BaseSchema> edited = record();
  if (!edited) return;
  QMessageBox box(QMessageBox::Warning, QString(),
                  localize(QStringLiteral("Are you sure you want to delete \"%@\"?")).replace(QStringLiteral("%@"), edited->title()),
                  QMessageBox::NoButton, popover_);
  box.setObjectName(QStringLiteral("deleteQuestion"));
  QAbstractButton* yes = box.addButton(localize(QStringLiteral("Yes")), QMessageBox::YesRole);
  box.addButton(localize(QStringLiteral("No")), QMessageBox::NoRole);
  box.setWindowModality(Qt::ApplicationModal);
  // A modal window closes every popup; the popover is kept through the question and comes
  // back after a No.
  QPointer<VXPopover> popover = popover_;
  if (popover) popover->setAttribute(Qt::WA_DeleteOnClose, false);
  // Runs an event loop of its own, so the guarded pointer is tested again afterwards.
  box.exec();
  if (popover) {
    // Set again before the popover can reappear, so that its next close destroys it as usual.
    popover->setAttribute(Qt::WA_DeleteOnClose, true);
    if (box.clickedButton() != yes && !popover->isVisible()) popover->show();
  }
  // Only a click on Yes goes on; dismissing the question counts as a No.
  if (box.clickedButton() != yes) return;
  if (ObjectContext* context = edited->context()) {
    // The mark is set before the save so that the save includes it. A record without a context is
    // left unmarked.
    edited->setQyIsDeleted(true);
    qySaveAndHandleError(*context);
  }
  close();
  // Sent last, so that a tree update it triggers finds the deletion already saved.
  postInterfaceNotification(kShouldUpdateTreeNotification);
}

void qySettingsPopoverViewController::doOK() { close(); }

void VXSettingsContactViewController::addFields(QWidget* view, QFormLayout* form) {
  const std::shared_ptr<BaseSchema> edited = record();
  ibanField_ = new QLineEdit(edited ? edited->text(QStringLiteral("iban")).value_or(QString()) : QString(), view);
  ibanField_->setObjectName(QStringLiteral("ibanField"));
  // Unlike title and notes, the IBAN is checked before it reaches the record.
  connect(ibanField_, &QLineEdit::editingFinished, this, &VXSettingsContactViewController::commitIban);
  form->addRow(localize(QStringLiteral("IBAN")), ibanField_);
}

void VXSettingsContactViewController::commitIban() {
  const std::shared_ptr<BaseSchema> edited = record();
  if (!edited) return;
  // Case and spacing do not matter on entry: "de89 3704" is checked and stored as "DE893704".
  QString iban = ibanField_->text().toUpper();
  iban.remove(QRegularExpression(QStringLiteral("\\s")));
  // An empty field skips the check, since clearing the IBAN is allowed. A rejected entry turns red
  // and gets the focus back, while the record keeps its previous value.
  if (!iban.isEmpty() && !VXReceiptParserBank().validateIBAN(iban)) {
    ibanField_->setStyleSheet(QStringLiteral("color: #c0392b"));
    ibanField_->setFocus();
    return;
  }
  // Removes the red left by an earlier rejected entry.
  ibanField_->setStyleSheet(QString());
  // An emptied field stores an empty Value, not an empty string.
  edited->setValue(QStringLiteral("iban"), iban.isEmpty() ? Value() : Value(iban));
}

std::unique_ptr<qySettingsPopoverViewController> settingsViewControllerFor(const TreeObject& node) {
  switch (node.kind()) {
    case TreeNodeKind::Contact:
      return std::make_unique<VXSettingsContactViewController>();
    case TreeNodeKind::Category:
      return std::make_unique<VXSettingsCategoryViewController>();
    case TreeNodeKind::Tag:
      return std::make_unique<VXSettingsTagViewController>();
    // Other kinds, such as groups and journal nodes, have no settings form, so callers must expect
    // null.
    default:
      return nullptr;
  }
}

}  // namespace qd
