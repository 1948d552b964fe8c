// VXExport: the export module of one open library. Its entry point shows the export window,
// then a dialog for the folder or ZIP archive to write, then runs the batch export
// (batch_export.h) and shows what went wrong in one alert.
//
// Main thread only; the export runs synchronously once the dialogs have closed.

#ifndef QUILLDESK_EXPORT_VX_EXPORT_H_
#define QUILLDESK_EXPORT_VX_EXPORT_H_

#include "export/batch_export.h"
#include "export/vx_export_controller.h"
#include "library/vx_ledra_util.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace qd {

// The name the target dialog proposes.
inline const QString kExportProposedName = QStringLiteral("Quilldesk Export");

class VXExport : public VXLedraUtil {
 public:
  // Shows the failures of a run; by default a window-modal alert on the window.
  using AlertHandler = std::function<void(QWidget* window, const QString& message, const QString& information)>;

  VXExport();
  ~VXExport() override;

  // Makes every library opened from now on get an export module, and gives the library
  // window's File menu its export command (all documents of the library). Main thread, at
  // start.
  static void registerWithLibraries();
  // The export module of the library; null when it has none.
  static std::shared_ptr<VXExport> of(const VXLedraLibrary& library);
  // The documents of the library that are neither deleted nor archived, by date (undated
  // last), then uid.
  static ExportDocuments exportableDocuments(VXLedraLibrary& library);

  // The export window, made on first use and kept; null without library.
  VXExportController* exportController();

  // The export window on window; on Start the target dialog; once a target is chosen, the
  // run with this device's switches, and the alert when something went wrong. finished
  // (when given) gets the run's result; it is not called when the user cancels.
  void exportForPositions(const ExportDocuments& documents, QWidget* window,
                          std::function<void(const BatchExportResult&)> finished = nullptr);
  // The window-modal dialog for the target: a ZIP file or a folder name, proposed
  // kExportProposedName; chosen gets the path when the user confirms.
  QFileDialog* selectFileForWindow(QWidget* window, bool zip, std::function<void(const QString& path)> chosen);
  // The run with this device's switches.
  BatchExportResult exportForPositions(const ExportDocuments& documents, const QString& target, bool zip);

  // One PDF of the documents: stamped copies with the corner templates (formatted) or the
  // stored PDFs joined; with duplex a document of an odd page count is followed by a blank
  // page. Without target it goes to a fresh file of the private temporary folder. The file's
  // path, or nothing (with the reason logged) when no page could be written.
  std::optional<QString> exportPDFForPositions(const ExportDocuments& documents,
                                               const std::optional<QString>& target, bool formatted, bool duplex);

  void setAlertHandler(AlertHandler handler) { alertHandler_ = std::move(handler); }

 protected:
  void removeObservers() override;

 private:
  void alert(QWidget* window, const BatchExportResult& result);

  std::unique_ptr<VXExportController> exportController_;
  QPointer<QFileDialog> fileDialog_;
  AlertHandler alertHandler_;
};

}  // namespace qd

#endif  // QUILLDESK_EXPORT_VX_EXPORT_H_
