/*
 * Shows the figures of the chosen documents on a web page and starts printing, export, report and
 * VAT hand-off for them. Notifications only mark the figures as stale; a dashboard tick, a
 * finished page load or a change of look starts a render. A render captures its request on the
 * main thread, reads and computes on the queue, and posts the JSON text back to the main thread.
 * There it is compared with the last text and reaches the page only when it differs.
 */
#include "window/dashboard/vx_dashboard_view_controller.h"

#include "export/vx_export.h"
#include "export/vx_report.h"
#include "foundation/json.h"
#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/block_operation.h"
#include "platform/store/context_operations.h"
#include "uikit/form_loading.h"
#include "uikit/localize.h"
#include "window/dashboard/dashboard_input.h"
#include "window/dashboard/vat_handoff.h"

#include "ui_vx_dashboard_view_controller.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineSettings>

// Stands outside the namespace because Q_INIT_RESOURCE declares a global function; inside qd the
// name would not link.
static void initDashboardPage() { Q_INIT_RESOURCE(dashboard_page); }

namespace qd {

namespace {

// A change of the look comes as several palette events; one render follows them.
constexpr int kLookChangeDelayMs = 100;

}  // namespace

VXDashboardViewController::VXDashboardViewController(QObject* parent) : VXViewController(parent) {
  lookChange_.setSingleShot(true);
  lookChange_.setInterval(kLookChangeDelayMs);
  // Each palette event restarts the timer: events at 0, 40 and 80 ms give one render at 180 ms.
  connect(&lookChange_, &QTimer::timeout, this, [this] {
    // With the remembered text gone, equal figures count as changed, so handToPage() runs and
    // sends the new look.
    setPrevJSONString(QString());
    updateValuesInWebView();
  });
}

VXDashboardViewController::~VXDashboardViewController() {
  // Notifications go first, so none can start a render while the queue is being taken down. Blocks
  // already posted to the main thread find alive_ expired and do nothing.
  observers_.removeAll();
  // Waits for a running render, which holds no reference to the controller.
  renderQueue_.reset();
}

void VXDashboardViewController::setSource(std::optional<DashboardSource> source) {
  source_ = std::move(source);
  // Taking the source away also clears the mark, so the next tick starts no render.
  needsUpdate_ = source_.has_value();
}

std::vector<std::shared_ptr<DocumentSchema>> VXDashboardViewController::selectedObjects() const {
  return source_ && source_->documents ? source_->documents() : std::vector<std::shared_ptr<DocumentSchema>>{};
}

QString VXDashboardViewController::prevJSONString() const {
  std::lock_guard lock(prevMutex_);
  return prevJSONString_;
}

void VXDashboardViewController::setPrevJSONString(const QString& json) {
  std::lock_guard lock(prevMutex_);
  prevJSONString_ = json;
}

bool VXDashboardViewController::isDarkLook() const {
  // Before the view is loaded there is no widget to ask, so the application's palette decides.
  const QPalette palette = isViewLoaded() ? webView_->parentWidget()->palette() : QApplication::palette();
  return palette.color(QPalette::Window).lightness() < 128;
}

bool VXDashboardViewController::dashboardAmountsNet() const {
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  // The qd:: is needed: without it the name would find this member function, which takes no
  // library.
  return library && qd::dashboardAmountsNet(*library);
}

void VXDashboardViewController::setDashboardAmountsNet(bool net) {
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  const std::shared_ptr<LocalSchema> local = library ? library->settingsLocal() : nullptr;
  if (!local || !library->moc()) return;
  local->setValue(kDashboardAmountsNetKey, Value(net));
  qySaveAndHandleError(*library->moc());
  // Only marks the figures; the page shows the other amounts after the next render.
  needsUpdate_ = true;
}

QWidget* VXDashboardViewController::loadView() {
  // The page lies in a compiled resource, which must be registered before viewDidLoad() sets its
  // qrc address.
  initDashboardPage();
  ui_ = std::make_unique<::Ui::VXDashboardViewController>();
  auto* root = new VXView;
  ui_->setupUi(root);
  finishFormLoad(root);
  webView_ = ui_->webView;
  taxButton_ = ui_->taxButton;
  netBox_ = ui_->netBox;
  return root;
}

void VXDashboardViewController::viewDidLoad() {
  renderQueue_ = std::make_unique<OperationQueue>(QStringLiteral("dashboard render"), OperationQueueOptions{1});
  // Read once, here on the main thread, where localising is allowed; every later render uses these
  // labels.
  labels_ = DashboardLabels::localized();
  QWebEngineSettings* settings = webView_->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  taxButton_->setVisible(VatHandoff::showsTaxButton());
  if (const std::shared_ptr<VXLedraLibrary> library = this->library()) {
    ui_->exportButton->setEnabled(VXExport::of(*library) != nullptr);
    ui_->reportButton->setEnabled(VXReport::of(*library) != nullptr);
  }
  // Set before toggled is connected, so showing the stored choice does not write and save it
  // again.
  netBox_->setChecked(dashboardAmountsNet());
  connect(netBox_, &QCheckBox::toggled, this, [this](bool net) { setDashboardAmountsNet(net); });
  connect(ui_->printButton, &QAbstractButton::clicked, this, [this] { doPrint(ui_->printButton); });
  connect(ui_->exportButton, &QAbstractButton::clicked, this, [this] { doExport(ui_->exportButton); });
  connect(ui_->reportButton, &QAbstractButton::clicked, this, [this] { doReport(ui_->reportButton); });
  connect(taxButton_, &QAbstractButton::clicked, this, [this] { doTax(taxButton_); });
  // Marking and rendering are apart, so many changes between two ticks cost a single render.
  observers_.observe(kShouldUpdateBadgeNotification, [this](const Notification&) { needsUpdate_ = true; });
  observers_.observe(kShouldUpdateDashboardNotification, [this](const Notification&) {
    if (needsUpdate_) updateValuesInWebView();
  });
  // Connected before setUrl() below, so the end of the load cannot be missed. A successful load
  // starts a render whatever needsUpdate_ says.
  connect(webView_, &QWebEngineView::loadFinished, this, [this](bool ok) {
    pageLoaded_ = ok;
    if (!ok) LumoLogger::log().warn(QStringLiteral("#dashboard The page did not load"));
    if (ok) updateValuesInWebView();
    Q_EMIT pageLoaded(ok);
  });
  view()->installEventFilter(this);
  webView_->setUrl(kDashboardPageUrl);
}

bool VXDashboardViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()) {
    switch (event->type()) {
      case QEvent::Show:
        // visible_ guards against repeated events, so registering and unregistering at the window
        // stay paired.
        if (!visible_) viewWillAppear();
        break;
      case QEvent::Hide:
        if (visible_) viewDidDisappear();
        break;
      case QEvent::PaletteChange:
      case QEvent::ApplicationPaletteChange:
        if (visible_) lookChange_.start();
        break;
      default:
        break;
    }
  }
  // Passed on in every case; the filter only watches.
  return VXViewController::eventFilter(watched, event);
}

// Its menu commands (doPrintDashboard) reach it through the window while it is shown.
void VXDashboardViewController::viewWillAppear() {
  visible_ = true;
  if (auto* window = qobject_cast<VXLibraryWindow*>(view()->window())) window->registerSupplementalTarget(this);
}

void VXDashboardViewController::viewDidDisappear() {
  visible_ = false;
  if (auto* window = qobject_cast<VXLibraryWindow*>(view()->window())) window->unregisterSupplementalTarget(this);
  // Neither a pending change of look nor a running render goes on for a hidden page.
  lookChange_.stop();
  if (renderQueue_) renderQueue_->cancelAllOperations();
}

void VXDashboardViewController::updateValuesInWebView() {
  // Cleared before the data is captured: a change that arrives during the render sets it again,
  // and the next tick picks it up.
  needsUpdate_ = false;
  // The queue exists only once the view is loaded.
  if (!renderQueue_) return;
  renderQueue_->cancelAllOperations();
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!source_ || !library || !library->moc()) return;
  // The records stay here: the operation gets their ids and reads their values itself.
  auto request = std::make_shared<DashboardRequest>(captureDashboardRequest(
      *library, selectedObjects(), source_->title ? source_->title() : QString(), labels_));
  // The block must ask its own operation whether it was cancelled, but that operation exists only
  // after the block is built. This holder is filled afterwards. It is weak because a strong
  // pointer would make the operation own itself and never be freed.
  auto self = std::make_shared<std::weak_ptr<Operation>>();
  auto operation = std::make_shared<BlockOperation>(
      [request, self, controller = QPointer<VXDashboardViewController>(this), alive = std::weak_ptr<int>(alive_)] {
        const std::shared_ptr<Operation> me = self->lock();
        auto cancelled = [&] { return !me || me->isCancelled() || alive.expired(); };
        // Asked again after the read, since a cancel may have come meanwhile. A failed read ends
        // the render quietly, without renderFinished.
        if (cancelled() || !readDashboardInput(*request) || cancelled()) return;
        const std::optional<Value> statistics = dashboardStatistics(request->input, cancelled);
        if (!statistics || cancelled()) return;
        const QString json = stableJSONString(*statistics);
        postToMain([controller, alive, json, op = std::weak_ptr<Operation>(me)] {
          // Null here means that the operation has already ended and been freed, which is normal
          // and no reason to stop. The QPointer is tested only on this thread; the render thread
          // relies on alive_ instead.
          const std::shared_ptr<Operation> running = op.lock();
          if (alive.expired() || !controller || (running && running->isCancelled())) return;
          // Compared here, where the text is also stored, so two renders never race on it.
          const bool changed = json != controller->prevJSONString();
          if (changed) controller->handToPage(json);
          Q_EMIT controller->renderFinished(changed);
        });
      });
  *self = operation;
  // Added only after the holder is filled: an empty one would make the block take itself for
  // cancelled.
  renderQueue_->addOperation(operation);
}

void VXDashboardViewController::handToPage(const QString& json) {
  setPrevJSONString(json);
  // Sent before the figures, so the page already has the right look when it draws them.
  setPageDarkMode(isDarkLook());
  webView_->page()->runJavaScript(QStringLiteral("setRepresentedObject(%1)").arg(json));
}

void VXDashboardViewController::setPageDarkMode(bool dark) {
  webView_->page()->runJavaScript(QStringLiteral("setDarkMode(%1)").arg(dark ? "true" : "false"));
}

QPageLayout VXDashboardViewController::printLayout() {
  // Left, top, right, bottom in points: 1 cm is 72 / 2.54 = 28.35, and the left margin is twice
  // that.
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(56.7, 28.35, 28.35, 28.35),
                     QPageLayout::Point);
}

// Returns before anything is printed. The printer is used later through the bare pointer, so the
// caller must keep it alive until printFinished.
void VXDashboardViewController::printOn(QPrinter* printer) {
  setPageDarkMode(false);
  printer->setDocName(localize(QStringLiteral("Ledra Dashboard")));
  printer->setPageLayout(printLayout());
  // Runs at the end of either way of printing, also after a failure, so the page does not stay in
  // the light look.
  auto restore = [this, controller = QPointer<VXDashboardViewController>(this)](bool ok) {
    if (!controller) return;
    setPageDarkMode(isDarkLook());
    Q_EMIT printFinished(ok);
  };
  // On the next turn, so the page has taken the light look.
  QTimer::singleShot(0, this, [this, printer, restore] {
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
      QWebEnginePage* page = webView_->page();
      // Connected for one signal only; a lasting connection would run the restore of this job
      // again after each later one.
      connect(page, &QWebEnginePage::pdfPrintingFinished, this, [restore](const QString&, bool ok) { restore(ok); },
              Qt::SingleShotConnection);
      page->printToPdf(printer->outputFileName(), printer->pageLayout());
      return;
    }
    connect(webView_, &QWebEngineView::printFinished, this, restore, Qt::SingleShotConnection);
    webView_->print(printer);
  });
}

void VXDashboardViewController::doPrint(QObject*) {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setPageLayout(printLayout());
  auto* dialog = new QPrintDialog(printer.get(), view()->window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  // This connection shares ownership of the printer while the dialog is open. If the dialog is
  // cancelled, the connection goes with it and the printer is freed.
  connect(dialog, &QDialog::accepted, this, [this, printer] {
    // The printer lives until the page has been printed on it.
    connect(this, &VXDashboardViewController::printFinished, this, [printer](bool) {}, Qt::SingleShotConnection);
    printOn(printer.get());
  });
  dialog->open();
}

void VXDashboardViewController::doExport(QObject*) {
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  // The library may have no exporter, in which case the command does nothing.
  if (std::shared_ptr<VXExport> exporter = library ? VXExport::of(*library) : nullptr)
    exporter->exportForPositions(selectedObjects(), view()->window());
}

void VXDashboardViewController::doReport(QObject*) {
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  if (std::shared_ptr<VXReport> report = library ? VXReport::of(*library) : nullptr)
    report->reportForPositions(selectedObjects(), view()->window());
}

void VXDashboardViewController::doTax(QObject*) {
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return;
  // Reads the documents afresh on this thread instead of using the figures of the last render, so
  // the return matches the present selection. When the read gives nothing, no hand-off starts. The
  // outcome is not needed here, as run() shows its own alerts.
  const std::optional<std::vector<DashboardDocument>> documents =
      readDashboardDocuments(*library->moc(), objectIdsOf(selectedObjects()), dashboardReading(*library));
  if (documents) VatHandoff::run(view()->window(), *documents);
}

}  // namespace qd
