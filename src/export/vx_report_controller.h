// VXReportController: the report window, shown as a sheet on the library window. It keeps
// the report settings of the library's device record, shows a live preview of the report's
// pages, and prints or saves it, the documents' PDFs (as stored or stamped) after it when
// asked. Every change of the title, a switch or the columns saves the settings and renders
// a new preview. Main thread.

#ifndef QUILLDESK_EXPORT_VX_REPORT_CONTROLLER_H_
#define QUILLDESK_EXPORT_VX_REPORT_CONTROLLER_H_

#include "export/report_document.h"
#include "export/vx_columns_config_view_controller.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
namespace Ui {
class VXReportController;
}
QT_END_NAMESPACE

namespace qd {

class VXLedraLibrary;

class VXReportController : public QObject, public VXColumnsConfigDelegate, public PrintDocumentDelegate {
  Q_OBJECT

 public:
  enum ReturnCode { kCancel = 0, kPrinted = 1, kSaved = 2 };

  explicit VXReportController(QObject* parent = nullptr);
  ~VXReportController() override;

  // Loads the stored settings of the library.
  void setLibrary(const std::shared_ptr<VXLedraLibrary>& library);
  QDialog* window();
  // The documents to report, in order; renders.
  void setDocuments(ExportDocuments documents);
  const ExportDocuments& documents() const { return documents_; }
  void showAsSheet(QWidget* parent);

  const ReportSettings& settings() const { return settings_; }
  void setTitleString(const QString& title);
  void setShowSum(bool on);
  void setShowSign(bool on);
  void setShowLandscape(bool on);
  // Stored with the next update; the preview does not change.
  void setAttach(bool on) { settings_.attach = on; }
  void setAttachFormatted(bool on) { settings_.attachFormatted = on; }
  void didChangeColConfig(const ValueArray& columns) override { update(); }

  void update();
  void render();
  PrintDocument* printDocument() const { return printDocument_.get(); }
  VXColumnsConfigViewController* colConfigController() const { return colConfig_; }

  void doPrintReport();
  void doSaveDocument();
  void doCancel() { endSheet(kCancel); }
  // Asks for the file ("Ledra.pdf"); an item already there goes to the trash first.
  void saveDocumentAs();
  // No path: print.
  void doPDFToPath(const std::optional<QString>& path, bool print);

  // The save panel (tests replace it); empty: cancelled.
  std::function<QString(QWidget* parent)> savePanel;
  // Shows a failure to the user (tests replace it).
  std::function<void(const QString& message)> showError;

 Q_SIGNALS:
  void sheetEnded(int code);
  void attachmentsDone();

 private:
  void endSheet(int code);
  void attachAndFinish(const QString& reportFile, const QString& target, ExportDocuments documents, bool stamped,
                       bool print);
  void printJoinedFile(const QString& path);

  std::weak_ptr<VXLedraLibrary> library_;
  ReportSettings settings_;
  ExportDocuments documents_;
  QFont baseFont_;
  QPointer<QDialog> window_;
  std::unique_ptr<Ui::VXReportController> ui_;
  QPointer<VXColumnsConfigViewController> colConfig_;
  std::unique_ptr<PrintDocument> printDocument_;
};

}  // namespace qd

#endif  // QUILLDESK_EXPORT_VX_REPORT_CONTROLLER_H_
