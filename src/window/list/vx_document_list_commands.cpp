// The commands of the document list on its documents: the context documents when a context
// menu is open, else the selection. Each command that changes records is one undo step of the
// library's main context and ends with a save.

#include "window/list/vx_document_list_view_controller.h"

#include "export/vx_export.h"
#include "export/vx_report.h"
#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_library_window.h"
#include "model/document_display_values.h"
#include "model/document_tags.h"
#include "model/settings_schema.h"
#include "model/smart_assignment.h"
#include "platform/kit/dates.h"
#include "platform/kit/files.h"
#include "platform/store/context_operations.h"
#include "uikit/end_editing.h"
#include "uikit/localize.h"
#include "uikit/modifier_keys.h"
#include "window/list/document_printing.h"
#include "window/list/file_manager_reveal.h"
#include "window/list/share_menu.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

namespace qd {

namespace {

// One confirmation shared by all the lists. While it is empty, doTrashDeletePermanently asks with
// its own message box.
VXDocumentListViewController::Confirmation& trashConfirmation() {
  static VXDocumentListViewController::Confirmation confirmation;
  return confirmation;
}

// Gives false when the library, its context or its settings are absent, so callers can pass a null
// library.
bool settingOn(const std::shared_ptr<VXLedraLibrary>& library, const char* key) {
  std::shared_ptr<SettingsSchema> shared = library && library->moc() ? library->settingsSynced() : nullptr;
  return shared && shared->flag(QLatin1String(key));
}

bool isConfirmed(const DocumentPtr& document) { return document->flag(QStringLiteral("confirmed")); }
// Trash is the "archived" flag; deleting permanently uses setQyIsDeleted instead.
bool isTrashed(const DocumentPtr& document) { return document->flag(QStringLiteral("archived")); }
bool hasPaymentDate(const DocumentPtr& document) { return document->qyPaymentDate().has_value(); }

// False for an empty list, so a menu item tested with it is off when there are no documents.
template <typename Test>
bool anyOf(const DocumentList& documents, Test test) {
  return std::any_of(documents.begin(), documents.end(), test);
}

// A directory or a path that no longer exists does not count.
bool fileExists(const std::optional<QUrl>& url) { return url && QFileInfo(url->toLocalFile()).isFile(); }

// The changes of `change` and their save as one step of the context's undo.
template <typename Change>
void asOneUndoStep(ObjectContext& moc, Change change) {
  // A context may have no undo manager; the change and the save then happen without a group.
  UndoManager* undo = moc.undoManager();
  if (undo) undo->beginUndoGrouping();
  change();
  // The save comes before the group is closed, so record changes made while saving fall into the
  // same undo step.
  qySaveAndHandleError(moc);
  if (undo) undo->endUndoGrouping();
}

// The change on each of the list's documents, by itself, as one undo step, then saved.
template <typename Change>
void changeEachDocument(VXDocumentListViewController& list, Change change) {
  ObjectContext* context = list.moc();
  if (!context) return;
  // The documents are collected before the first change, so a change that takes one out of the
  // list does not alter what the loop visits.
  const DocumentList documents = list.selectedDocs();
  asOneUndoStep(*context, [&] {
    for (const DocumentPtr& document : documents) change(*document);
  });
}

}  // namespace

void VXDocumentListViewController::setTrashConfirmation(Confirmation confirmation) {
  trashConfirmation() = std::move(confirmation);
}

bool VXDocumentListViewController::saveLibrary() {
  ObjectContext* context = moc();
  return context && qySaveAndHandleError(*context);
}

// Confirms the documents, dates their payment if asked, and moves the selection to the next
// unconfirmed one, so that a pile can be worked through by repeating the command.
void VXDocumentListViewController::confirmAndPaid(bool paid) {
  if (!isMainThread()) softAssertFailed("!!([LumoQueue isMain])", QStringLiteral("Code running outside of main thread."));
  ObjectContext* context = moc();
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!context || !library) return;
  // Asked before anything changes, so the decision at the end rests on how the command was
  // started.
  const bool fromContextMenu = hasContextDocuments();
  // Ends an edit in progress in the window before the documents are read and changed.
  if (tableView_) forceEndEditing(tableView_->window());
  const DocumentList documents = selectedDocs();
  const bool numbering = settingOn(library, "sShowReference");
  asOneUndoStep(*context, [&] {
    for (const DocumentPtr& document : documents) {
      if (paid && !hasPaymentDate(document)) {
        // A payment date that is already set is kept. Otherwise a document dated 3 March counts as
        // paid on 3 March, and one without a date as paid today, from the start of the day.
        const Value date = document->value(QStringLiteral("date"));
        document->setValue(QStringLiteral("paymentDate"), date.isDate() ? date : Value(dayStart(Clock::now())));
      }
      document->setValue(QStringLiteral("confirmed"), Value(true));
      // A document that has a name keeps it. The number is advanced inside the loop, after each
      // use, so that two unnamed documents confirmed together do not ask for the same one.
      if (!document->text(QStringLiteral("name")) && numbering) {
        document->setValue(QStringLiteral("name"), Value(library->nextReferenceNumber()));
        library->updateNextReferenceNumber();
      }
      trackConfirmation(document);
    }
  });
  // A context menu may act on documents that are not selected, so the selection stays where it is.
  // The test for an empty list also protects the call to back() below.
  if (fromContextMenu || documents.empty()) return;
  // On to the next unconfirmed document: below the last selected one, else from the top.
  DocumentListModel* model = arrayController_->model();
  // This is -1 when confirming has taken the document out of the list; the search then starts at
  // the top.
  const int last = model->rowOfObject(documents.back()->objectId());
  const int count = model->rowCount();
  const auto firstUnconfirmedFrom = [&](int start) -> int {
    for (int row = start; row < count; ++row)
      if (DocumentPtr document = model->documentAt(row); document && !isConfirmed(document)) return row;
    return -1;
  };
  // The search can begin at the last row itself, because that document has just been confirmed and
  // is passed over. Say rows 1 and 2 of five were confirmed and row 3 already was: the search from
  // 2 finds row 4. If row 4 is confirmed as well, the second search starts at 0.
  int next = last >= 0 ? firstUnconfirmedFrom(last) : -1;
  if (next < 0) next = firstUnconfirmedFrom(0);
  // Nothing is left to confirm, so the selection stays on the documents just handled.
  if (next < 0) return;
  // This switches the detail area as well, but it does not bring the row into view; the scroll
  // does.
  arrayController_->setSelectionIndexes({next});
  if (tableView_) tableView_->scrollTo(model->index(next, 0));
}

// Holding the option key also marks the documents as paid, provided the payment setting is on.
void VXDocumentListViewController::doConfirm(QObject*) {
  confirmAndPaid(settingOn(library(), "sShowPayment") && optionKeyIsDown());
}

// The payment setting is not checked here; validateUserInterfaceItem disables and hides the item
// when it is off.
void VXDocumentListViewController::doConfirmAndPaid(QObject*) { confirmAndPaid(true); }


// Just the flag is taken back: a name or payment date filled in by confirming remains.
void VXDocumentListViewController::doUnconfirm(QObject*) {
  changeEachDocument(*this, [](DocumentSchema& document) { document.setValue(QStringLiteral("confirmed"), Value(false)); });
}

// A payment date already set is left alone.
void VXDocumentListViewController::doMenuPaid(QObject*) {
  changeEachDocument(*this, [](DocumentSchema& document) {
    if (!document.qyPaymentDate()) document.setValue(QStringLiteral("paymentDate"), document.value(QStringLiteral("date")));
  });
}

void VXDocumentListViewController::doMenuPaidToday(QObject*) {
  // Worked out once, so the documents of one step share the same day even if midnight passes
  // meanwhile.
  const Value today(dayStart(Clock::now()));
  changeEachDocument(*this, [&](DocumentSchema& document) {
    if (!document.qyPaymentDate()) document.setValue(QStringLiteral("paymentDate"), today);
  });
}

void VXDocumentListViewController::doMenuCredit(QObject*) {
  changeEachDocument(*this, [](DocumentSchema& document) { document.setQyIsCredit(true); });
}

void VXDocumentListViewController::doMenuDebit(QObject*) {
  changeEachDocument(*this, [](DocumentSchema& document) { document.setQyIsCredit(false); });
}

void VXDocumentListViewController::doMenuDocument(QObject*) {
  changeEachDocument(*this, [](DocumentSchema& document) { document.setQyIsDocument(true); });
}

// Each document is toggled by itself, so a starred and an unstarred one swap states instead of
// becoming alike.
void VXDocumentListViewController::doFlag(QObject*) {
  changeEachDocument(*this, [](DocumentSchema& document) {
    document.setValue(QStringLiteral("star"), Value(!document.flag(QStringLiteral("star"))));
  });
}

// The star is removed along with the move to the trash. Restoring clears "archived" alone and does
// not bring the star back; undo reverts both.
void VXDocumentListViewController::doTrash(QObject*) {
  if (tableView_) forceEndEditing(tableView_->window());
  // No analysis of a document waits in a queue here: imports recognise inside their operation.
  changeEachDocument(*this, [](DocumentSchema& document) {
    document.setValue(QStringLiteral("star"), Value(false));
    document.setValue(QStringLiteral("archived"), Value(true));
  });
}

void VXDocumentListViewController::doTrashRestore(QObject*) {
  changeEachDocument(*this, [](DocumentSchema& document) { document.setValue(QStringLiteral("archived"), Value(false)); });
}

// Works just while the trash node is shown. The question may be answered much later, so the
// deletion sits in a callback and not after the question.
void VXDocumentListViewController::doTrashDeletePermanently(QObject*) {
  const TreeObjectPtr node = treeObject();
  if (!node || !node->isTrash() || !moc()) return;
  const DocumentList documents = selectedDocs();
  // The documents are captured by value: what gets deleted is what was selected when the question
  // was asked. The alive_ token is tested before moc(), because moc() needs this controller to
  // exist, and the context is tested again because it may have gone in the meantime.
  const auto answer = [this, documents, alive = std::weak_ptr<int>(alive_)](bool ok) {
    if (!ok || alive.expired() || !moc()) return;
    asOneUndoStep(*moc(), [&] {
      for (const DocumentPtr& document : documents) document->setQyIsDeleted(true);
    });
  };
  QWidget* window = listWindow();
  // An installed confirmation replaces the message box completely; nothing is deleted unless it
  // calls the answer with true.
  if (trashConfirmation()) {
    trashConfirmation()(window, answer);
    return;
  }
  auto* alert = new QMessageBox(QMessageBox::Warning, localize(QStringLiteral("trash.alertTitle")),
                                localize(QStringLiteral("trash.alertMessage")), QMessageBox::NoButton, window);
  alert->addButton(localize(QStringLiteral("OK")), QMessageBox::AcceptRole);
  alert->addButton(localize(QStringLiteral("Cancel")), QMessageBox::RejectRole);
  alert->setWindowModality(Qt::WindowModal);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  // The number that finished delivers does not identify a custom button dependably, so the role of
  // the clicked button is compared. Another way of closing the box counts as a refusal. With this
  // as the context object, the connection ends when the controller goes.
  connect(alert, &QMessageBox::finished, this,
          [alert, answer](int) { answer(alert->buttonRole(alert->clickedButton()) == QMessageBox::AcceptRole); });
  // Returns at once; the box frees itself after closing.
  alert->open();
}

// Creates a dated entry and assigns it to the category, contact or tag whose node is shown.
void VXDocumentListViewController::doNewEntry(QObject*) {
  ObjectContext* context = moc();
  if (!context) return;
  std::shared_ptr<DocumentSchema> document;
  const TreeObjectPtr node = treeObject();
  asOneUndoStep(*context, [&] {
    document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*context);
    // Leaves just the lambda, so the save and the end of the undo group still follow.
    if (!document) return;
    const QDateTime now = Clock::now();
    document->setValue(QStringLiteral("date"), Value(now));
    document->setValue(QStringLiteral("importGroupDate"), Value(now));
    document->setValue(QStringLiteral("busy"), Value(false));
    // Without a node, or with one that has no object id, there is nothing to assign and the entry
    // stays as it is.
    if (!node || !node->objectId()) return;
    const std::optional<QString> uid = node->uid();
    if (isKindOf(node->kind(), TreeNodeKind::Category)) {
      qyAssignSmartCategoryWithUid(*document, uid, false);
    } else if (isKindOf(node->kind(), TreeNodeKind::Contact)) {
      qyAssignSmartContactWithUid(*document, uid, false, true);
    } else if (isKindOf(node->kind(), TreeNodeKind::Tag) && uid) {
      qySetTag(*document, *uid, optionKeyIsDown() || shiftKeyIsDown());
    }
  });
  // Posted after the step is saved and closed, so that whoever selects the entry finds it
  // complete.
  if (document) postInterfaceNotification(kShouldSelectDocumentByUIDNotification, Value(document->uid()));
}

void VXDocumentListViewController::doDuplicateEntry(QObject*) {
  ObjectContext* context = moc();
  const DocumentList documents = selectedDocs();
  if (!context || documents.empty()) return;
  std::vector<Value> objects;
  // The contents are taken before the first copy is created, so the copies reflect the documents
  // as they were when the command began.
  for (const DocumentPtr& document : documents) objects.push_back(document->toJSONObject());
  std::optional<QString> lastUid;
  asOneUndoStep(*context, [&] {
    for (const Value& object : objects) {
      std::shared_ptr<DocumentSchema> copy = DocumentSchema::qyMakeDocumentSchemaWithMOC(*context);
      // Copies made before a failure are kept and saved.
      if (!copy) break;
      copy->fromJSONObject(object);  // the copy keeps its own uid
      lastUid = copy->uid();
    }
  });
  // One uid is posted, that of the last copy: after duplicating A, B and C it is the copy of C.
  if (lastUid) postInterfaceNotification(kShouldSelectDocumentByUIDNotification, Value(*lastUid));
}

// An empty selection is what makes showSelectedViewController choose the dashboard, or the
// placeholder if the list is empty.
void VXDocumentListViewController::doShowDashboard(QObject*) { arrayController_->setSelectionIndexes({}); }

void VXDocumentListViewController::copy(QObject*) { arrayController_->copy(); }

void VXDocumentListViewController::doMenuOpenFiles(QObject*) {
  for (const DocumentPtr& document : selectedDocs())
    if (std::optional<QUrl> file = document->qyAssetFileUrl()) QDesktopServices::openUrl(*file);
}

void VXDocumentListViewController::doMenuOpenOriginalFiles(QObject*) {
  for (const DocumentPtr& document : selectedDocs())
    if (std::optional<QUrl> file = document->qyAssetOriginalFileUrl()) QDesktopServices::openUrl(*file);
}

void VXDocumentListViewController::doMenuOpenOriginalSourceFiles(QObject*) {
  for (const DocumentPtr& document : selectedDocs())
    if (std::optional<QUrl> file = originalSourceFileURL(*document)) QDesktopServices::openUrl(*file);
}

void VXDocumentListViewController::doMenuShowOriginalSourceFiles(QObject*) {
  // The files are gathered first so that the file manager gets them in one request.
  QList<QUrl> files;
  for (const DocumentPtr& document : selectedDocs())
    if (std::optional<QUrl> file = originalSourceFileURL(*document)) files.append(*file);
  revealInFileManager(files);
}

void VXDocumentListViewController::doMenuOpenOriginalSourceURL(QObject*) {
  for (const DocumentPtr& document : selectedDocs())
    if (std::optional<QString> text = document->text(QStringLiteral("urlString"))) {
      const QUrl url(*text);
      // Text that does not parse as a URL is skipped without a message.
      if (url.isValid()) QDesktopServices::openUrl(url);
    }
}

void VXDocumentListViewController::doShare(QObject* sender) {
  QMenu* menu = shareMenu();
  if (!menu) return;
  if (auto* window = qobject_cast<VXLibraryWindow*>(listWindow()))
    window->setAllowContinuity(false);
  auto* button = qobject_cast<QWidget*>(sender);
  // The menu has no parent, and popup returns while it is still open, so it has to free itself on
  // closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Opens six pixels below the button, or at the pointer when the sender is not a widget.
  menu->popup(button ? button->mapToGlobal(QPoint(0, button->height() + 6)) : QCursor::pos());
}

// Offers the selected documents, else the whole list, and ignores context documents. It returns
// null for an empty list; otherwise the caller owns the menu.
QMenu* VXDocumentListViewController::shareMenu() {
  const DocumentList documents =
      arrayController_->selectedObjects().empty() ? arrayController_->arrangedObjects() : arrayController_->selectedObjects();
  if (documents.empty()) return nullptr;
  return buildShareMenu(this, documents);
}

// The sender is the chosen menu item, which carries the service. The documents are determined
// again by the same rule as in shareMenu; keep the two alike, or the menu would offer applications
// for other files than it opens.
void VXDocumentListViewController::doPerformSharedItem(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  if (!item) return;
  const DocumentList documents =
      arrayController_->selectedObjects().empty() ? arrayController_->arrangedObjects() : arrayController_->selectedObjects();
  QList<QUrl> files;
  for (const DocumentPtr& document : documents)
    if (std::optional<QUrl> file = document->qyAssetFileUrl()) files.append(*file);
  performShareItem(item, files);
}

void VXDocumentListViewController::doPrintDocuments(QObject*) { printFormatted(false, false); }
void VXDocumentListViewController::doPrint(QObject*) { printFormatted(false, false); }
void VXDocumentListViewController::doPrintDocumentsDuplex(QObject*) { printFormatted(false, true); }
void VXDocumentListViewController::doPrintDuplex(QObject*) { printFormatted(false, true); }
void VXDocumentListViewController::doPrintFormatted(QObject*) { printFormatted(true, false); }
void VXDocumentListViewController::doPrintFormattedDuplex(QObject*) { printFormatted(true, true); }

// Works on the selection, else the whole list. No job is run when the list is empty or
// printJobForDocuments returns none.
void VXDocumentListViewController::printFormatted(bool formatted, bool duplex) {
  const DocumentList documents = freshCurrentDocuments();
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (documents.empty() || !library) return;
  if (std::optional<DocumentPrintJob> job = printJobForDocuments(*library, documents, formatted, duplex))
    runPrintJob(std::move(*job), listWindow());
}

// Refetching first brings the list up to date and resets the cached documents. The result is a
// copy, because the controller's reference does not survive its next update.
DocumentList VXDocumentListViewController::freshCurrentDocuments() {
  arrayController_->rearrangeObjects();
  return arrayController_->currentDocuments();
}

void VXDocumentListViewController::doExport(QObject*) {
  const DocumentList documents = freshCurrentDocuments();
  std::shared_ptr<VXLedraLibrary> library = this->library();
  // The documents are empty just when the list yields none; the export then covers the exportable
  // documents of the whole library.
  if (std::shared_ptr<VXExport> exporter = library ? VXExport::of(*library) : nullptr)
    exporter->exportForPositions(documents.empty() ? VXExport::exportableDocuments(*library) : documents,
                                 listWindow());
}

void VXDocumentListViewController::doReport(QObject*) {
  const DocumentList documents = freshCurrentDocuments();
  std::shared_ptr<VXLedraLibrary> library = this->library();
  // As with the export, an empty list widens the report to the library's reportable documents.
  if (std::shared_ptr<VXReport> report = library ? VXReport::of(*library) : nullptr)
    report->reportForPositions(documents.empty() ? reportableDocuments(*library) : documents, listWindow());
}

// Decides for one action whether its item is enabled and, for some, whether it is shown. The item
// may be null when just the answer is wanted.
bool VXDocumentListViewController::validateUserInterfaceItem(const QByteArray& action, QAction* item) {
  const DocumentList documents = selectedDocs();
  std::shared_ptr<VXLedraLibrary> library = this->library();
  const bool showPayment = settingOn(library, "sShowPayment");
  const bool any = !documents.empty();
  // Left unset, it means that the item's visibility is not touched.
  std::optional<bool> visible;
  bool enabled = true;
  if (action == "copy" || action == "doDuplicateEntry" || action == "doFlag") {
    enabled = any;
  } else if (action == "doMenuOpenFiles") {
    enabled = anyOf(documents, [](const DocumentPtr& d) { return d->qyAssetFileUrl().has_value(); });
  } else if (action == "doMenuOpenOriginalFiles") {
    enabled = anyOf(documents, [](const DocumentPtr& d) { return fileExists(d->qyAssetOriginalFileUrl()); });
  } else if (action == "doMenuShowOriginalSourceFiles" || action == "doMenuOpenOriginalSourceFiles") {
    enabled = anyOf(documents, [](const DocumentPtr& d) { return fileExists(originalSourceFileURL(*d)); });
  } else if (action == "doMenuOpenOriginalSourceURL") {
    enabled = anyOf(documents, [](const DocumentPtr& d) { return d->text(QStringLiteral("urlString")).has_value(); });
    // The item disappears when no document has a URL, instead of being greyed out.
    visible = enabled;
  } else if (action == "doConfirm") {
    enabled = anyOf(documents, [](const DocumentPtr& d) { return !isConfirmed(d); });
  } else if (action == "doConfirmAndPaid") {
    // One document must meet both conditions: an unconfirmed non-receipt together with a confirmed
    // receipt does not enable the item.
    enabled = showPayment &&
              anyOf(documents, [](const DocumentPtr& d) { return !isConfirmed(d) && d->qyReadIsReceipt(); });
    visible = showPayment;
  } else if (action == "doUnconfirm") {
    enabled = anyOf(documents, isConfirmed);
  } else if (action == "doMenuPaid" || action == "doMenuPaidToday") {
    enabled = anyOf(documents, [](const DocumentPtr& d) { return !hasPaymentDate(d) && d->qyReadIsReceipt(); });
  } else if (action == "doTrash") {
    // The trash commands are shown or hidden but stay enabled. With a trashed and an untrashed
    // document selected, both moving to the trash and restoring are offered.
    visible = anyOf(documents, [](const DocumentPtr& d) { return !isTrashed(d); });
  } else if (action == "doTrashRestore" || action == "doTrashDeletePermanently") {
    visible = anyOf(documents, isTrashed);
  } else if (action == "doNewEntry") {
    enabled = moc() != nullptr;
  } else if (action == "doMenuCredit" || action == "doMenuDebit" || action == "doMenuDocument" ||
             action == "doExport" || action == "doReport" || action.startsWith("doPrint") || action == "doMoveUp" ||
             action == "doMoveDown" || action == "doPerformSharedItem" || action == "doShowDashboard" ||
             action == "doShare") {
    // These need no selection to be enabled; printing, export, report and share fall back to the
    // whole list.
    enabled = true;
  } else {
    // Other action names are taken for sorting items. That method gets the item itself, so the
    // code below is bypassed.
    return validateSortingMenuItem(action, item);
  }
  if (item) {
    item->setEnabled(enabled);
    if (visible) item->setVisible(*visible);
  }
  return enabled;
}

}  // namespace qd
