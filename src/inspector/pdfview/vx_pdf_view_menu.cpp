// The viewer's context menu and its actions: the value under the pointer into the document,
// the selected text into a field of it, a payment with the selection as purpose, the page
// edits, then the base items of a PDF viewer (copy, zoom, display modes, page turning).
// Texts are looked up each time the menu is built.

#include "inspector/pdfview/vx_pdf_view.h"

#include "foundation/interface_notifications.h"
#include "inspector/pdfview/pdf_overlay_hover.h"
#include "inspector/pdfview/pdf_page_edits.h"
#include "library/vx_ledra_library.h"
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

QAction* addItem(QMenu& menu, const QString& title, std::function<void()> action) {
  QAction* item = menu.addAction(title);
  QObject::connect(item, &QAction::triggered, &menu, std::move(action));
  return item;
}

QAction* addItem(QMenu& menu, const char* title, std::function<void()> action) {
  return addItem(menu, localize(QString::fromUtf8(title)), std::move(action));
}

void save(DocumentSchema& document) {
  if (ObjectContext* context = document.context()) qySaveAndHandleError(*context);
}

}  // namespace

std::shared_ptr<DocumentSchema> VXPDFView::shownDocument() const { return hover_ ? hover_->document() : nullptr; }

std::vector<double> VXPDFView::taxRates() const {
  std::shared_ptr<VXLedraLibrary> own = library.lock();
  if (!own) own = VXLedraLibrary::currentLibrary();
  std::shared_ptr<SettingsSchema> settings = own ? own->settingsSynced() : nullptr;
  return settings ? settings->qyTaxRatesList() : std::vector<double>();
}

std::unique_ptr<QMenu> VXPDFView::menuForEvent(const QPoint& viewportPoint) {
  auto menu = std::make_unique<QMenu>();
  currentPageIndex_ = pageAndPoint(viewportPoint, true);
  const std::shared_ptr<DocumentSchema> document = shownDocument();

  if (hover_ && hover_->isPointerInsideOfButton() != 0) {
    const std::shared_ptr<VXFoundElement> element = hover_->currentElement();
    if (element && document) {
      if (std::dynamic_pointer_cast<VXFoundNumber>(element)) {
        addItem(*menu, "Set Amount", [this] { doSetAmount(); });
        for (double rate : taxRates()) {
          const QString title = localize(QStringLiteral("Set Tax as %@%%"))
                                    .replace(QStringLiteral("%@"), QString::number(rate))
                                    .replace(QStringLiteral("%%"), QStringLiteral("%"));
          addItem(*menu, title, [this, rate] { doSetTax(rate); })->setData(rate);
        }
      } else if (std::dynamic_pointer_cast<VXFoundDate>(element)) {
        addItem(*menu, "Set Date", [this] { doSetDate(); });
      }
    }
    menu->addSeparator();
  }

  const bool selected = !isCurrentSelectionEmpty();
  addItem(*menu, "Set selection as contact", [this] { doCreateContact(); })->setEnabled(selected);
  addItem(*menu, "Set selection as reference", [this] { doCreateReference(); })->setEnabled(selected);
  addItem(*menu, "Set selection as title", [this] { doCreateTitle(); })->setEnabled(selected);
  addItem(*menu, "Add selection to note", [this] { doCreateNote(); })->setEnabled(selected);
  if (document && hasBankPaymentData(*document) && hasSelection()) {
    addItem(*menu, "Payment with purpose", [this] { doCreatePayment(); });
  }
  menu->addSeparator();
  QMenu* pdf = menu->addMenu(localize(QStringLiteral("PDF Document")));
  addItem(*pdf, "Rotate page to the left", [this] { doPDFPageRotate(Turn::Left); });
  addItem(*pdf, "Rotate page to the right", [this] { doPDFPageRotate(Turn::Right); });
  addItem(*pdf, "Remove page", [this] { doPDFPageRemove(); });
  pdf->addSeparator();
  addItem(*pdf, "Append PDF document...", [this] { doPDFAppend(); });
  addItem(*pdf, "Remove PDF document", [this] { doPDFRemove(); });
  menu->addSeparator();

  addItem(*menu, "Copy", [this] { copy(); })->setEnabled(hasSelection());
  menu->addSeparator();
  addItem(*menu, "Zoom In", [this] { zoomIn(); });
  addItem(*menu, "Zoom Out", [this] { zoomOut(); });
  addItem(*menu, "Actual Size", [this] { actualSize(); });
  QAction* automatic = addItem(*menu, "Automatically Resize", [this] { setAutoScales(!autoScales_); });
  automatic->setCheckable(true);
  automatic->setChecked(autoScales_);
  menu->addSeparator();
  const std::pair<const char*, DisplayMode> modes[] = {{"Single Page", SinglePage},
                                                       {"Single Page Continuous", SinglePageContinuous},
                                                       {"Two Pages", TwoUp},
                                                       {"Two Pages Continuous", TwoUpContinuous}};
  for (const auto& [title, mode] : modes) {
    QAction* item = addItem(*menu, title, [this, mode = mode] { setDisplayMode(mode); });
    item->setCheckable(true);
    item->setChecked(mode_ == mode);
  }
  menu->addSeparator();
  addItem(*menu, "Next Page", [this] { goToNextPage(); });
  addItem(*menu, "Previous Page", [this] { goToPreviousPage(); });
  return menu;
}

void VXPDFView::doSetAmount() {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  auto amount = hover_ ? std::dynamic_pointer_cast<VXFoundNumber>(hover_->currentElement()) : nullptr;
  if (!document || !amount) return;
  document->setQyGross(amount->decimalNumber());
  save(*document);
}

void VXPDFView::doSetTax(std::optional<double> rate) {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  auto amount = hover_ ? std::dynamic_pointer_cast<VXFoundNumber>(hover_->currentElement()) : nullptr;
  if (!document || !amount) return;
  if (rate) {
    qySetTaxDetailWithPercent(*document, *rate, amount->decimalNumber());
    qyTaxUpdateSum(*document);
  } else {
    removeAllTaxValues(*document);
    document->setValue(QStringLiteral("tax"), amount->decimalNumber());
  }
  save(*document);
}

void VXPDFView::doSetDate() {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  auto date = hover_ ? std::dynamic_pointer_cast<VXFoundDate>(hover_->currentElement()) : nullptr;
  if (!document || !date) return;
  setDayDate(*document, date->date);
  save(*document);
}

void VXPDFView::withSelection(const std::function<void(DocumentSchema&, const QString&)>& action) {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  const QString text = normalizedSelectionString().value_or(QString());
  if (document && !text.isEmpty()) action(*document, text);
}

void VXPDFView::doCreateContact() {
  withSelection([](DocumentSchema& document, const QString& text) { qyAssignContactWithTitle(document, text); });
}

void VXPDFView::doCreateReference() {
  withSelection([](DocumentSchema& document, const QString& text) { document.setValue(QStringLiteral("name"), text); });
}

void VXPDFView::doCreateTitle() {
  withSelection([](DocumentSchema& document, const QString& text) { document.setValue(QStringLiteral("title"), text); });
}

void VXPDFView::doCreateIBAN() {
  withSelection([](DocumentSchema& document, const QString& text) { document.setValue(QStringLiteral("iban"), text); });
}

void VXPDFView::doCreateNote() {
  withSelection([](DocumentSchema& document, const QString& text) {
    document.setValue(QStringLiteral("notes"), document.text(QStringLiteral("notes")).value_or(QString()) + text);
  });
}

void VXPDFView::doCreatePayment() {
  withSelection([](DocumentSchema& document, const QString& text) {
    if (!hasBankPaymentData(document)) return;
    NotificationCenter::defaultCenter().post(kShouldPerformPaymentNotification, nullptr,
                                             {{kNotificationObjectKey, text}});
  });
}

void VXPDFView::doPDFPageRotate(Turn turn) {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  if (document && currentPageIndex_ >= 0) rotatePage(*document, data_, currentPageIndex_, turn);
}

void VXPDFView::doPDFPageRemove() {
  const std::shared_ptr<DocumentSchema> document = shownDocument();
  if (document && currentPageIndex_ >= 0) removePage(*document, data_, currentPageIndex_);
}

void VXPDFView::doPDFAppend() {
  if (!shownDocument()) return;
  auto* dialog = new QFileDialog(window(), localize(QStringLiteral("Append PDF document...")));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setMimeTypeFilters({QStringLiteral("application/pdf"), QStringLiteral("image/png"),
                              QStringLiteral("image/jpeg"), QStringLiteral("image/tiff")});
  dialog->setNameFilters(dialog->nameFilters() << localize(QStringLiteral("PDF documents and images")) +
                                                      QStringLiteral(" (*.pdf *.png *.jpg *.jpeg *.tif *.tiff)"));
  dialog->selectNameFilter(dialog->nameFilters().last());
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
    const std::shared_ptr<DocumentSchema> document = shownDocument();
    if (!document) return;
    if (std::optional<QString> failure = appendFile(*document, data_, path)) showAlert(*failure);
  });
  appendDialog_ = dialog;
  dialog->open();
}

void VXPDFView::doPDFRemove() {
  if (!shownDocument()) return;
  // Asked first: the file and the original are gone from the document once confirmed.
  auto* alert = new QMessageBox(QMessageBox::Warning, QString(), localize(QStringLiteral("Remove the PDF document?")),
                                QMessageBox::Cancel, window());
  alert->setInformativeText(localize(QStringLiteral("The document loses its file and its original.")));
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  QPushButton* remove = alert->addButton(localize(QStringLiteral("Remove")), QMessageBox::DestructiveRole);
  connect(remove, &QPushButton::clicked, this, [this] {
    const std::shared_ptr<DocumentSchema> document = shownDocument();
    if (!document) return;
    document->setQyAsset(std::nullopt);
    document->setQyAssetOriginal(std::nullopt);
    if (ObjectContext* context = document->context()) context->processPendingChanges();
  });
  alert_ = alert;
  alert->open();
}

QFileDialog* VXPDFView::appendDialog() const { return appendDialog_; }

QMessageBox* VXPDFView::alert() const { return alert_; }

void VXPDFView::showAlert(const QString& message) {
  auto* alert = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, window());
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  alert_ = alert;
  alert->open();
}

}  // namespace qd
