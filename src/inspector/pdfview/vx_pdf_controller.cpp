/*
 * Ties the viewer to one document: the file the document names is loaded, its first pages go
 * through the feature script, and each usable entry found becomes a button anchored to its page.
 * Import notifications and changes to the record's asset both end in followFile, which hands the
 * current URL to setPdfFileUrl; an unchanged URL stops there. render adds buttons without
 * clearing, so removeAllOverlays has to come first when they are to be replaced. The document is
 * expected to be set back to null before the controller is destroyed.
 */
#include "inspector/pdfview/vx_pdf_controller.h"

#include "foundation/interface_notifications.h"
#include "foundation/logger.h"
#include "import/js/javascript_features_api.h"
#include "import/module/vx_import_operation.h"
#include "import/transformers/vx_date_transformers.h"
#include "import/transformers/vx_decimal_transformers.h"
#include "inspector/pdfview/pdf_overlay_hover.h"
#include "inspector/pdfview/vx_pdf_button.h"
#include "inspector/pdfview/vx_pdf_view.h"
#include "library/vx_ledra_library.h"
#include "model/tax_details.h"
#include "pdf/page_words.h"
#include "platform/kit/amount_integer.h"
#include "platform/kit/dates.h"
#include "platform/store/object_context.h"
#include "uikit/localize.h"

#include <QFile>

namespace qd {
namespace {

// An amount of the script in whole cents; none for what is no finite number.
std::optional<Decimal> centsAmount(const Value& value) {
  if (!value.isNumber()) return std::nullopt;
  std::optional<Decimal> amount = value.asDecimal();
  if (!amount || amount->isNaN()) return std::nullopt;
  return amount->twoDigits();
}

// Only a is rounded here, so b must already be in cents: a gross of 12.341 matches 12.34, but a b
// of 12.341 would match nothing.
bool sameCents(const std::optional<Decimal>& a, const Decimal& b) { return a && a->twoDigits() == b; }

}  // namespace

VXPDFController::VXPDFController(QObject* parent, QString scriptFolder)
    : VXViewController(parent), scriptFolder_(std::move(scriptFolder)) {}

VXPDFController::~VXPDFController() {
  // A document still set is reported and then detached anyway, because the observers of
  // setDocument capture this and must not outlive the controller.
  if (document_) {
    softAssertFailed("!!(!self.representedObject)",
                     QStringLiteral("An important assertion did fail. Please send this error."));
  }
  setDocument(nullptr);
}

QWidget* VXPDFController::loadView() {
  auto* view = new VXPDFView;
  view->library = library();
  QPalette palette = view->palette();
  // paintEvent of the view fills the viewport with Mid, so this darkens the area around the pages.
  palette.setColor(QPalette::Mid, palette.color(QPalette::Dark));
  view->setPalette(palette);
  // The new pages are passed to the delegate's render, not to this class's own, which would add
  // buttons to those already there.
  connect(view, &VXPDFView::visiblePagesChanged, this, [this] {
    if (delegate_) delegate_->render();
  });
  return view;
}

VXPDFView* VXPDFController::pdfView() { return static_cast<VXPDFView*>(view()); }

void VXPDFController::setDelegate(PdfOverlayHover* delegate) {
  delegate_ = delegate;
  pdfView()->setOverlayHover(delegate);
}

void VXPDFController::setDocument(std::shared_ptr<DocumentSchema> document) {
  if (document_) {
    NotificationCenter::defaultCenter().removeObserver(importObserver_);
    // A context that closed first took its observers along; the record then has none.
    if (observedContext_ && document_->context() == observedContext_) observedContext_->removeObserver(changeObserver_);
    observedContext_ = nullptr;
    // Clearing the URL also makes the next one differ, so a second document with the same file is
    // still loaded rather than skipped.
    setPdfFileUrl(std::nullopt);
  }
  document_ = std::move(document);
  if (!document_) return;
  // The notification's content is not looked at: followFile compares URLs, so an import that
  // leaves this document's file alone changes nothing here.
  importObserver_ = NotificationCenter::defaultCenter().addObserver(
      kDidImportItemNotification, nullptr, [this](const Notification&) { followFile(); },
      NotificationCenter::Delivery::MainThread);
  observedContext_ = document_->context();
  if (observedContext_) {
    changeObserver_ = observedContext_->addChangeObserver([this](const ChangeNotification& change) {
      for (const RecordChange& updated : change.updated) {
        if (updated.record.get() == document_.get() && updated.previousValues.count(QStringLiteral("asset"))) {
          followFile();
          return;
        }
      }
    });
  }
  followFile();
}

void VXPDFController::followFile() {
  if (document_) setPdfFileUrl(document_->qyAssetFileUrl());
}

void VXPDFController::setPdfFileUrl(const std::optional<QUrl>& url) {
  if (url == pdfFileUrl_) return;
  removeAllOverlays();
  // Dropped before the view changes its pages: visiblePagesChanged may reach render through the
  // delegate in the middle of the load, and without pdfDoc_ it returns at once.
  pdfDoc_.reset();
  pdfFileUrl_ = url;
  VXPDFView* view = pdfView();
  if (!url) {
    view->setDocument({});
    return;
  }
  QFile file(url->toLocalFile());
  if (!file.open(QIODevice::ReadOnly)) {
    view->showEmpty(localize(QStringLiteral("The file of this document is missing.")));
    return;
  }
  const QByteArray bytes = file.readAll();
  if (!view->setDocument(bytes)) return;
  pdfDoc_ = SmartPDFDocument::fromData(bytes);
  // Called directly because the view signals only a changed list of shown pages; a three-page file
  // replaced by another of three pages gives no signal in a continuous mode.
  render();
}

void VXPDFController::removeAllOverlays() {
  if (!isViewLoaded()) return;
  for (VXPDFButton* button : overlays()) delete button;
}

std::vector<VXPDFButton*> VXPDFController::overlays() {
  std::vector<VXPDFButton*> buttons;
  if (!isViewLoaded()) return buttons;
  for (QObject* child : pdfView()->viewport()->children()) {
    if (auto* button = qobject_cast<VXPDFButton*>(child)) buttons.push_back(button);
  }
  return buttons;
}

void VXPDFController::render() {
  if (!document_ || !pdfDoc_ || !isViewLoaded()) return;
  if (!script_) {
    script_ = std::make_unique<JavascriptFeaturesAPI>(scriptFolder_.isEmpty() ? JavascriptApi::defaultScriptFolder()
                                                                              : scriptFolder_);
  }
  std::optional<FeatureLibrarySettings> settings;
  if (std::shared_ptr<VXLedraLibrary> own = library()) settings = featureSettings(*own);
  // The total tax and each line's amount count as tax values. With a tax of 26.00 and lines of
  // 19.00 and 7.00, any of the three found on a page is marked.
  std::vector<Decimal> taxAmounts;
  if (std::optional<Decimal> tax = document_->decimal(QStringLiteral("tax"))) taxAmounts.push_back(tax->twoDigits());
  for (const TaxDetail& line : qyTaxDetailsList(*document_)) taxAmounts.push_back(line.amount().twoDigits());

  const int pages = std::min(kOverlayPages, pdfDoc_->pageCount());
  for (int index = 0; index < pages; ++index) {
    std::shared_ptr<SmartPDFPage> page = pdfDoc_->page(index);
    if (!page) break;
    SmartFoundDocument found;
    // Each call holds a single page, so every entry of the answer belongs to index.
    found.pages.emplace().push_back(smartFoundPage(page->pdfPage()));
    ++scriptCalls_;
    const std::optional<Value> answer = script_->parseFound(found, settings);
    if (!answer || (*answer)[QStringLiteral("success")].asBool() != true) continue;
    const Value& entries = (*answer)[QStringLiteral("info")][QStringLiteral("found")];
    if (!entries.isArray()) continue;
    for (const Value& entry : entries.toArray()) addOverlay(index, entry, taxAmounts);
  }
}

void VXPDFController::addOverlay(int page, const Value& entry, const std::vector<Decimal>& taxAmounts) {
  const Value& type = entry[QStringLiteral("type")];
  const Value& box = entry[QStringLiteral("box")];
  if (!type.isString() || !box.isObject()) return;
  std::optional<double> x = box[QStringLiteral("x")].asDouble(), y = box[QStringLiteral("y")].asDouble(),
                        w = box[QStringLiteral("w")].asDouble(), h = box[QStringLiteral("h")].asDouble();
  if (!x || !y || !w || !h) return;
  VXPDFView* view = pdfView();
  // In the paged modes a page not on view gets no button now; turning to it changes the shown
  // pages, and the signal lets the delegate ask for a new render.
  if (!view->isPageVisible(page)) return;
  const Value& value = entry[QStringLiteral("value")];
  const QString kind = type.toString();

  std::shared_ptr<VXFoundElement> element;
  QColor colour;
  QString tooltip;
  bool active = false;
  if (kind == QLatin1String("amount")) {
    const std::optional<Decimal> amount = centsAmount(value);
    const std::optional<int64_t> integer = amount ? amountIntegerValue(*amount) : std::nullopt;
    if (!integer) return;
    element = std::make_shared<VXFoundNumber>(*integer, 2);
    // Compared in cents: a gross of 0.00 is no gross to match.
    const bool isGross = sameCents(document_->qyGross(), *amount) && !amount->isZero();
    const bool isTax = std::find(taxAmounts.begin(), taxAmounts.end(), *amount) != taxAmounts.end();
    active = isGross || isTax;
    // The gross wins over the tax. With a gross of 119.00 and a tax of 19.00, 119.00 keeps the
    // amount colour even in tax mode, 19.00 has the tax colour in both modes, and 50.00 changes
    // colour with the mode.
    colour = isGross ? ledraAmountColor()
                     : ((delegate_ && delegate_->isTaxMode()) || isTax ? ledraTaxColor() : ledraAmountColor());
    tooltip = localize(QStringLiteral("Click to set value '%@'"))
                  .replace(QStringLiteral("%@"), transformedValue<VXAmountTransformer>(Value(*amount)).toString());
  } else if (kind == QLatin1String("day")) {
    if (!value.isInt()) return;
    const int dayNumber = static_cast<int>(*value.asInt());
    const QDateTime date = dateFromDays(dayNumber);
    if (!date.isValid()) return;
    element = std::make_shared<VXFoundDate>(date);
    colour = ledraDateColor();
    const std::optional<QDateTime> own = document_->date(QStringLiteral("date"));
    active = own && days(*own) == dayNumber;
    tooltip = localize(QStringLiteral("Click to set date '%@'"))
                  .replace(QStringLiteral("%@"), transformedValue<VXShortDateTransformer>(Value(date)).toString());
  } else if (kind == QLatin1String("iban") || kind == QLatin1String("identifier")) {
    if (!value.isString()) return;
    const QString text = value.toString();
    const bool iban = kind == QLatin1String("iban");
    if (iban) element = std::make_shared<VXFoundIBAN>(text);
    else element = std::make_shared<VXFoundIdentifier>(text);
    colour = iban ? ledraIbanColor() : ledraIdentColor();
    active = document_->text(iban ? QStringLiteral("iban") : QStringLiteral("title")) == text;
    tooltip = localize(iban ? QStringLiteral("Click to set IBAN '%@'") : QStringLiteral("Click to set title '%@'"))
                  .replace(QStringLiteral("%@"), text);
  } else {
    return;
  }
  element->page = page;
  // Made only after every early return, since it has no parent until anchorOverlay gives it to the
  // viewport, which then owns it.
  auto* button = new VXPDFButton(element, colour, active);
  button->delegate = delegate_;
  button->setToolTip(tooltip);
  // The display rectangle is in page points without zoom; the outset is added after scaling, so it
  // stays at 2 pixels on the sides and 1 above and below.
  const QRectF displayRect = view->pageTransform(page).displayRectFromFoundBox(QRectF(*x, *y, *w, *h));
  view->anchorOverlay(button, page, displayRect, QMarginsF(2, 1, 2, 1));
}

}  // namespace qd
