// The viewer's context menu and its actions: the value under the pointer into the document,
// the selected text into a field of it, a payment with the selection as purpose, the page
// edits, then the base items of a PDF viewer (copy, zoom, display modes, page turning).
// Texts are looked up each time the menu is built.

#include "inspector/pdfview/vx_pdf_view.h"

#include "foundation/interface_notifications.h"
#include "inspector/pdfview/pdf_overlay_hover.h"
#include "inspector/pdfview/pdf_page_edits.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_library_window.h"
#include "model/document_display_values.h"
#include "model/settings_schema.h"
#include "model/smart_assignment.h"
#include "model/tax_details.h"
#include "platform/kit/notification_center.h"
#include "platform/store/context_operations.h"
#include "platform/store/object_context.h"
#include "uikit/localize.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace qd {
namespace {

// The menu is the context object, so the connection ends with the menu. The item comes back so
// that the caller can disable it or make it checkable.
QAction* addItem(QMenu& menu, const QString& title, std::function<void()> action) {
  QAction* item = menu.addAction(title);
  QObject::connect(item, &QAction::triggered, &menu, std::move(action));
  return item;
}

// The literal is the lookup key as well as the source text: it is localized here, at every build
// of the menu, and the result goes to the overload above.
QAction* addItem(QMenu& menu, const char* title, std::function<void()> action) {
  return addItem(menu, localize(QString::fromUtf8(title)), std::move(action));
}

// An item that sends the action to the view with itself as sender.
QAction* addViewAction(QMenu& menu, const QString& title, VXPDFView* view, void (VXPDFView::*action)(QObject*)) {
  // Here the view is the context object, so the connection also ends when the view is destroyed.
  // The item passes itself as sender because doSetTax reads the rate from the item's data.
  QAction* item = menu.addAction(title);
  QObject::connect(item, &QAction::triggered, view, [view, action, item] { (view->*action)(item); });
  return item;
}

QAction* addViewAction(QMenu& menu, const char* title, VXPDFView* view, void (VXPDFView::*action)(QObject*)) {
  return addViewAction(menu, localize(QString::fromUtf8(title)), view, action);
}

// A document without a context keeps the change in memory and nothing is saved.
void save(DocumentSchema& document) {
  if (ObjectContext* context = document.context()) qySaveAndHandleError(*context);
}

}  // namespace

// Registers the view with the library window it is shown in. A repeated show in the same window
// returns early, so the view is not registered twice. After a move to another window the old one
// is left first; if that window is already destroyed, the QPointer is null and the cast skips it.
// In a window of another kind targetWindow_ stays null.
void VXPDFView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  if (targetWindow_ == window()) return;
  if (auto* old = qobject_cast<VXLibraryWindow*>(targetWindow_.data())) old->unregisterSupplementalTarget(this);
  targetWindow_ = nullptr;
  if (auto* libraryWindow = qobject_cast<VXLibraryWindow*>(window())) {
    libraryWindow->registerSupplementalTarget(this);
    targetWindow_ = libraryWindow;
  }
}

// isHidden() is true for a widget hidden explicitly and false for one that vanished because a
// parent was hidden. That difference decides whether the registration is kept. After leaving,
// targetWindow_ is null, so the next showEvent registers again.
void VXPDFView::hideEvent(QHideEvent* event) {
  QAbstractScrollArea::hideEvent(event);
  // Hidden with its window, the view stays registered; taken out of it, it leaves.
  if (window() == targetWindow_ && !isHidden()) return;
  if (auto* libraryWindow = qobject_cast<VXLibraryWindow*>(targetWindow_.data())) {
    libraryWindow->unregisterSupplementalTarget(this);
  }
  targetWindow_ = nullptr;
}

// The actions on the document start here and ask again each time they run. hover_ is a QPointer,
// so a destroyed hover state yields no document instead of a dangling pointer.
std::shared_ptr<DocumentSchema> VXPDFView::shownDocument() const { return hover_ ? hover_->document() : nullptr; }

// The view's own library comes first, then the current one. Without a library or settings the list
// is empty, and the menu then has no tax items.
std::vector<double> VXPDFView::taxRates() const {
  std::shared_ptr<VXLedraLibrary> own = library.lock();
  if (!own) own = VXLedraLibrary::currentLibrary();
  std::shared_ptr<SettingsSchema> settings = own ? own->settingsSynced() : nullptr;
  return settings ? settings->qyTaxRatesList() : std::vector<double>();
}

std::unique_ptr<QMenu> VXPDFView::menuForEvent(const QPoint& viewportPoint) {
  auto menu = std::make_unique<QMenu>();
  // The nearest page is taken, so a press in the gap between two pages still picks one. The index
  // is stored because the page actions run later, when the press point is gone; -1 makes them do
  // nothing.
  currentPageIndex_ = pageAndPoint(viewportPoint, true);
  const std::shared_ptr<DocumentSchema> document = shownDocument();

  // Value items depend on the kind of element under the pointer: a number gives the amount and one
  // tax item per rate, a date gives the date item.
  if (hover_ && hover_->isPointerInsideOfButton() != 0) {
    const std::shared_ptr<VXFoundElement> element = hover_->currentElement();
    if (element && document) {
      if (std::dynamic_pointer_cast<VXFoundNumber>(element)) {
        addViewAction(*menu, "Set Amount", this, &VXPDFView::doSetAmount);
        for (double rate : taxRates()) {
          // The placeholder is filled before the doubled percent sign is reduced. With a rate of
          // 19 the untranslated title becomes "Set Tax as 19%%" and then "Set Tax as 19%".
          const QString title = localize(QStringLiteral("Set Tax as %@%%"))
                                    .replace(QStringLiteral("%@"), QString::number(rate))
                                    .replace(QStringLiteral("%%"), QStringLiteral("%"));
          // The rate travels as the item's data; without it doSetTax would take its other branch
          // and store the amount as plain tax.
          addViewAction(*menu, title, this, &VXPDFView::doSetTax)->setData(rate);
        }
      } else if (std::dynamic_pointer_cast<VXFoundDate>(element)) {
        addViewAction(*menu, "Set Date", this, &VXPDFView::doSetDate);
      }
    }
    menu->addSeparator();
  }

  // True when the selection has text besides white space. The four field items stay in the menu
  // and are merely disabled without it, while the payment item below is left out when it does not
  // apply.
  const bool selected = !isCurrentSelectionEmpty();
  addViewAction(*menu, "Set selection as contact", this, &VXPDFView::doCreateContact)->setEnabled(selected);
  addViewAction(*menu, "Set selection as reference", this, &VXPDFView::doCreateReference)->setEnabled(selected);
  addViewAction(*menu, "Set selection as title", this, &VXPDFView::doCreateTitle)->setEnabled(selected);
  addViewAction(*menu, "Add selection to note", this, &VXPDFView::doCreateNote)->setEnabled(selected);
  if (document && hasBankPaymentData(*document) && hasSelection()) {
    addViewAction(*menu, "Payment with purpose", this, &VXPDFView::doCreatePayment);
  }
  menu->addSeparator();
  QMenu* pdf = menu->addMenu(localize(QStringLiteral("PDF Document")));
  addViewAction(*pdf, "Rotate page to the left", this, &VXPDFView::doPDFPageRotateLeft);
  addViewAction(*pdf, "Rotate page to the right", this, &VXPDFView::doPDFPageRotateRight);
  addViewAction(*pdf, "Remove page", this, &VXPDFView::doPDFPageRemove);
  pdf->addSeparator();
  addViewAction(*pdf, "Append PDF document...", this, &VXPDFView::doPDFAppend);
  addViewAction(*pdf, "Remove PDF document", this, &VXPDFView::doPDFRemove);
  menu->addSeparator();

  // Copy asks for a selection of any content, since copy() puts the text on the clipboard as it
  // is, line breaks included.
  addItem(*menu, "Copy", [this] { copy(); })->setEnabled(hasSelection());
  menu->addSeparator();
  addItem(*menu, "Zoom In", [this] { zoomIn(); });
  addItem(*menu, "Zoom Out", [this] { zoomOut(); });
  addItem(*menu, "Actual Size", [this] { actualSize(); });
  // The new value is derived from autoScales_ when the item triggers, not from the item's check
  // mark. The mark shows the state at the time the menu was built.
  QAction* automatic = addItem(*menu, "Automatically Resize", [this] { setAutoScales(!autoScales_); });
  automatic->setCheckable(true);
  automatic->setChecked(autoScales_);
  menu->addSeparator();
  const std::pair<const char*, DisplayMode> modes[] = {{"Single Page", SinglePage},
                                                       {"Single Page Continuous", SinglePageContinuous},
                                                       {"Two Pages", TwoUp},
                                                       {"Two Pages Continuous", TwoUpContinuous}};
  for (const auto& [title, mode] : modes) {
    // Each item holds its own copy of the mode, because the local table is gone by the time the
    // item is triggered.
    QAction* item = addItem(*menu, title, [this, mode = mode] { setDisplayMode(mode); });
    item->setCheckable(true);
    item->setChecked(mode_ == mode);
  }
  menu->addSeparator();
  addItem(*menu, "Next Page", [this] { goToNextPage(); });
  addItem(*menu, "Previous Page", [this] { goToPreviousPage(); });
  // The caller owns the menu and has to keep it alive until the chosen item has triggered, since
  // the items belong to it.
  return menu;
}

// The element is read from the hover state when the action runs, not when the menu was built, so
// its type is checked again. If it is no longer a number, or the document is gone, nothing
// changes.
void VXPDFView::doSetAmount(QObject*) {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  auto amount = hover_ ? std::dynamic_pointer_cast<VXFoundNumber>(hover_->currentElement()) : nullptr;
  if (!document || !amount) return;
  document->setQyGross(amount->decimalNumber());
  save(*document);
}

void VXPDFView::doSetTax(QObject* sender) {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  auto amount = hover_ ? std::dynamic_pointer_cast<VXFoundNumber>(hover_->currentElement()) : nullptr;
  if (!document || !amount) return;
  const auto* item = qobject_cast<const QAction*>(sender);
  // What counts is whether the item carries data, not its value: a rate of 0 is still a rate and
  // takes the first branch. A sender that is null or no QAction gives no rate.
  const std::optional<double> rate = item && item->data().isValid() ? std::optional(item->data().toDouble()) : std::nullopt;
  if (rate) {
    qySetTaxDetailWithPercent(*document, *rate, amount->decimalNumber());
    // The sum comes after the rate's line is written, because the total has to include the new
    // amount.
    qyTaxUpdateSum(*document);
  } else {
    // A plain tax has no lines per rate, so the existing ones go before the amount is written.
    removeAllTaxValues(*document);
    document->setValue(QStringLiteral("tax"), amount->decimalNumber());
  }
  save(*document);
}

// Follows doSetAmount, with a date element in place of a number; another kind of element leaves
// the document untouched.
void VXPDFView::doSetDate(QObject*) {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  auto date = hover_ ? std::dynamic_pointer_cast<VXFoundDate>(hover_->currentElement()) : nullptr;
  if (!document || !date) return;
  setDayDate(*document, date->date);
  save(*document);
}

// Common gate of the selection actions: without a document or with a blank selection the action is
// not called. It receives the normalized text, so a selection over two lines such as "Order" and
// "4711" arrives as "Order 4711".
void VXPDFView::withSelection(const std::function<void(DocumentSchema&, const QString&)>& action) {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  const QString text = normalizedSelectionString().value_or(QString());
  if (document && !text.isEmpty()) action(*document, text);
}

void VXPDFView::doCreateContact(QObject*) {
  withSelection([](DocumentSchema& document, const QString& text) { qyAssignContactWithTitle(document, text); });
}

// The reference is stored under the key "name"; the title has a key of its own.
void VXPDFView::doCreateReference(QObject*) {
  withSelection([](DocumentSchema& document, const QString& text) { document.setValue(QStringLiteral("name"), text); });
}

void VXPDFView::doCreateTitle(QObject*) {
  withSelection([](DocumentSchema& document, const QString& text) { document.setValue(QStringLiteral("title"), text); });
}

void VXPDFView::doCreateIBAN(QObject*) {
  withSelection([](DocumentSchema& document, const QString& text) { document.setValue(QStringLiteral("iban"), text); });
}

// Appends to the notes instead of replacing them. Missing notes count as empty, so the selection
// then becomes the whole note.
void VXPDFView::doCreateNote(QObject*) {
  withSelection([](DocumentSchema& document, const QString& text) {
    document.setValue(QStringLiteral("notes"), document.text(QStringLiteral("notes")).value_or(QString()) + text);
  });
}

// Leaves the document unchanged and posts the selected text as the notification's object. The bank
// data is checked again because this public slot can be called without the menu, which makes the
// same check.
void VXPDFView::doCreatePayment(QObject*) {
  withSelection([](DocumentSchema& document, const QString& text) {
    if (!hasBankPaymentData(document)) return;
    NotificationCenter::defaultCenter().post(kShouldPerformPaymentNotification, nullptr,
                                             {{kNotificationObjectKey, text}});
  });
}

void VXPDFView::doPDFPageRotateLeft(QObject*) { rotateCurrentPage(Turn::Left); }

void VXPDFView::doPDFPageRotateRight(QObject*) { rotateCurrentPage(Turn::Right); }

// Works on the page of the last context menu, not on the page at the top of the viewport. The edit
// receives the bytes on display, so the index and the data belong together.
void VXPDFView::rotateCurrentPage(Turn turn) {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  if (document && currentPageIndex_ >= 0) rotatePage(*document, data_, currentPageIndex_, turn);
}

// Uses the same page index and the same guard as the rotation.
void VXPDFView::doPDFPageRemove(QObject*) {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  if (document && currentPageIndex_ >= 0) removePage(*document, data_, currentPageIndex_);
}

// open() returns at once, so the rest happens in the fileSelected handler; cancelling the dialog
// changes nothing. The dialog deletes itself on closing, and the QPointer appendDialog_ becomes
// null with it.
void VXPDFView::doPDFAppend(QObject*) {
  if (!shownDocument()) return;
  auto* dialog = new QFileDialog(window(), localize(QStringLiteral("Append PDF document...")));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setMimeTypeFilters({QStringLiteral("application/pdf"), QStringLiteral("image/png"),
                              QStringLiteral("image/jpeg"), QStringLiteral("image/tiff")});
  // The MIME types have to be set first, since they produce the name filters read here. The
  // combined filter is added at the end, which is why the last one is preselected below: PDFs and
  // images show together.
  dialog->setNameFilters(dialog->nameFilters() << localize(QStringLiteral("PDF documents and images")) +
                                                      QStringLiteral(" (*.pdf *.png *.jpg *.jpeg *.tif *.tiff)"));
  dialog->selectNameFilter(dialog->nameFilters().last());
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
    // Looked up again because the document shown may have changed while the dialog was open.
    // appendFile returns a text on failure and nothing on success.
    const std::shared_ptr<DocumentSchema> document = shownDocument();
    if (!document) return;
    if (std::optional<QString> failure = appendFile(*document, data_, path)) showAlert(*failure);
  });
  appendDialog_ = dialog;
  dialog->open();
}

void VXPDFView::doPDFRemove(QObject*) {
  if (!shownDocument()) return;
  // Asked first: the file and the original are gone from the document once confirmed.
  auto* alert = new QMessageBox(QMessageBox::Warning, QString(), localize(QStringLiteral("Remove the PDF document?")),
                                QMessageBox::Cancel, window());
  alert->setInformativeText(localize(QStringLiteral("The document loses its file and its original.")));
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  QPushButton* remove = alert->addButton(localize(QStringLiteral("Remove")), QMessageBox::DestructiveRole);
  // The removal hangs on this button alone, so Cancel or closing the box leaves the document as it
  // is. The document is fetched when the button is clicked, not when the question was asked.
  connect(remove, &QPushButton::clicked, this, [this] {
    const std::shared_ptr<DocumentSchema> document = shownDocument();
    if (!document) return;
    document->setQyAsset(std::nullopt);
    document->setQyAssetOriginal(std::nullopt);
    // Unlike the value actions, this step has the context process its pending changes and does not
    // go through save().
    if (ObjectContext* context = document->context()) context->processPendingChanges();
  });
  alert_ = alert;
  alert->open();
}

QFileDialog* VXPDFView::appendDialog() const { return appendDialog_; }

QMessageBox* VXPDFView::alert() const { return alert_; }

// Shares alert_ with the removal question, so alert() returns the box opened last. The call does
// not wait for an answer, and the box deletes itself on closing.
void VXPDFView::showAlert(const QString& message) {
  auto* alert = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, window());
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  alert_ = alert;
  alert->open();
}

}  // namespace qd
