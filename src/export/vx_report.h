// VXReport: a library's report module. It keeps one report window for the library's life
// and opens it as a sheet for the documents to report. installReport() adds the module to
// every library and "Report…" to the library window's File menu. Main thread.

#ifndef QUILLDESK_EXPORT_VX_REPORT_H_
#define QUILLDESK_EXPORT_VX_REPORT_H_

#include "export/document_pdfs.h"
#include "library/vx_ledra_util.h"

#include <QWidget>

#include <memory>
#include <mutex>

namespace qd {

class VXReportController;

class VXReport : public VXLedraUtil {
 public:
  ~VXReport() override;

  // Always true.
  bool reportForPositions(const ExportDocuments& documents, QWidget* parentWindow);
  VXReportController* reportController();

  static std::shared_ptr<VXReport> of(const VXLedraLibrary& library);

 private:
  std::mutex mutex_;
  std::unique_ptr<VXReportController> reportController_;
};

// The live documents of the library, by date (undated last), then uid.
ExportDocuments reportableDocuments(VXLedraLibrary& library);

void installReport();

}  // namespace qd

#endif  // QUILLDESK_EXPORT_VX_REPORT_H_
