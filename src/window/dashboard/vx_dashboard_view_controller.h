// VXDashboardViewController: the detail area of the library window while the document list
// shows several selected documents, or none selected. A web page (resources/dashboard)
// shows the totals of those documents; the figures are computed on a render queue from
// snapshots taken on the main thread and handed to the page as JSON text, only when the
// text changed or the look did. It prints the page, starts the export and the report of the
// same documents and the VAT hand-off.
//
// Main thread only, except the render operation, which reads nothing but its snapshots and
// the two guarded members below.

#ifndef QUILLDESK_WINDOW_DASHBOARD_VX_DASHBOARD_VIEW_CONTROLLER_H_
#define QUILLDESK_WINDOW_DASHBOARD_VX_DASHBOARD_VIEW_CONTROLLER_H_

#include "foundation/interface_notifications.h"
#include "model/document_schema.h"
#include "platform/kit/operation_queue.h"
#include "uikit/vx_view_controller.h"
#include "window/dashboard/dashboard_statistics.h"
#include "window/dashboard/vx_web_view.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPageLayout>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QPrinter;

namespace Ui {
class VXDashboardViewController;
}

namespace qd {

inline const QUrl kDashboardPageUrl = QUrl(QStringLiteral("qrc:/dashboard/dist/index.html"));

// What the dashboard shows, given by the document list: its documents (the selection, or
// every listed document when none is selected) and its title. documentIds, when given, are the
// same documents' object ids in order, had without making a record of each.
struct DashboardSource {
  std::function<std::vector<std::shared_ptr<DocumentSchema>>()> documents;
  std::function<QString()> title;
  std::function<std::vector<ObjectId>()> documentIds;
};

class VXDashboardViewController : public VXViewController {
  Q_OBJECT

 public:
  explicit VXDashboardViewController(QObject* parent = nullptr);
  ~VXDashboardViewController() override;

  // setRepresentedObject: nothing renders now; the next dashboard tick does, when a source
  // was given.
  void setSource(std::optional<DashboardSource> source);
  bool hasSource() const { return source_.has_value(); }
  // The dashboard's documents: all of them, plain documents included; empty without source.
  std::vector<std::shared_ptr<DocumentSchema>> selectedObjects() const;
  // Their object ids, which is all a render and the VAT hand-off read.
  std::vector<ObjectId> selectedObjectIds() const;

  bool needsUpdate() const { return needsUpdate_; }
  bool pageIsLoaded() const { return pageLoaded_; }
  // The JSON text last handed to the page; empty before the first.
  QString prevJSONString() const;
  // The look follows the palette: dark when its window colour is dark.
  bool isDarkLook() const;

  bool dashboardAmountsNet() const;
  // Writes lDashboardAmountsNet and saves the library's context.
  void setDashboardAmountsNet(bool net);

  VXWebView* webView() const { return webView_; }
  QAbstractButton* taxButton() const { return taxButton_; }
  QCheckBox* netBox() const { return netBox_; }

  // Render start: cancels the running render and hands the snapshots to a new one.
  void updateValuesInWebView();

  // The page in the light look on the printer, margins 1 cm (2 cm on the left), the job
  // titled "Ledra Dashboard"; the look is restored after. A PDF printer with a file gets the
  // engine's own PDF, whose text stays text. printFinished tells the end.
  void printOn(QPrinter* printer);
  static QPageLayout printLayout();

 public Q_SLOTS:
  // The print dialog as a sheet, then printOn.
  void doPrint(QObject* sender = nullptr);
  void doPrintDashboard(QObject* sender = nullptr) { doPrint(sender); }
  void doExport(QObject* sender = nullptr);
  void doReport(QObject* sender = nullptr);
  void doTax(QObject* sender = nullptr);

 Q_SIGNALS:
  void pageLoaded(bool ok);
  // A render ended; handed: the page was called with new figures.
  void renderFinished(bool handed);
  void printFinished(bool ok);

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void viewWillAppear();
  void viewDidDisappear();
  // Main thread: the look, then the figures.
  void handToPage(const QString& json);
  void setPageDarkMode(bool dark);
  void setPrevJSONString(const QString& json);

  std::unique_ptr<::Ui::VXDashboardViewController> ui_;
  QPointer<VXWebView> webView_;
  QPointer<QAbstractButton> taxButton_;
  QPointer<QCheckBox> netBox_;
  std::optional<DashboardSource> source_;
  DashboardLabels labels_;
  std::unique_ptr<OperationQueue> renderQueue_;
  NotificationObservers observers_;
  QTimer lookChange_;
  bool needsUpdate_ = false;
  bool pageLoaded_ = false;
  bool visible_ = false;
  mutable std::mutex prevMutex_;
  QString prevJSONString_;  // guarded by prevMutex_
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // render operations check it
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DASHBOARD_VX_DASHBOARD_VIEW_CONTROLLER_H_
