// VXPDFController: shows the file of one document in the viewer (VXPDFView) and lays the
// value overlays (VXPDFButton) over the values the feature script finds on its first
// pages. It follows the document's file: a page edit or an undo that stores another file
// reloads the viewer. Overlays are built on request (render) and stay anchored to their
// pages; nothing here runs from painting. Main thread only.

#ifndef QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_CONTROLLER_H_
#define QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_CONTROLLER_H_

#include "import/parsers/vx_found_element.h"
#include "model/document_schema.h"
#include "pdf/smart_pdf_document.h"
#include "platform/kit/notification.h"
#include "platform/kit/notification_center.h"
#include "uikit/vx_view_controller.h"

#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

class JavascriptFeaturesAPI;
class ObjectContext;
class PdfOverlayHover;
class VXPDFButton;
class VXPDFView;

// Found text values of two kinds the viewer tells apart by class.
class VXFoundIdentifier : public VXFoundElement {
 public:
  using VXFoundElement::VXFoundElement;
};
class VXFoundIBAN : public VXFoundElement {
 public:
  using VXFoundElement::VXFoundElement;
};

class VXPDFController : public VXViewController {
  Q_OBJECT

 public:
  // Pages whose values get overlays, from the first.
  static constexpr int kOverlayPages = 3;

  // The feature script is read from the folder (the shipped one unless a test names another).
  explicit VXPDFController(QObject* parent = nullptr, QString scriptFolder = {});
  ~VXPDFController() override;

  VXPDFView* pdfView();
  // Receives the overlays' callbacks; asked for the tax mode and the pointer.
  PdfOverlayHover* delegate() const { return delegate_; }
  void setDelegate(PdfOverlayHover* delegate);

  const std::shared_ptr<DocumentSchema>& document() const { return document_; }
  void setDocument(std::shared_ptr<DocumentSchema> document);
  const std::optional<QUrl>& pdfFileUrl() const { return pdfFileUrl_; }
  // Loads the file (none empties the viewer) and builds the overlays; the same URL again
  // does nothing.
  void setPdfFileUrl(const std::optional<QUrl>& url);
  const SmartPDFDocument* pdfDoc() const { return pdfDoc_.get(); }

  void removeAllOverlays();
  // Builds the overlays of the pages shown; does not remove those there.
  void render();
  std::vector<VXPDFButton*> overlays();
  // How often the script was asked for the values of a page, for tests and benchmarks.
  int scriptCalls() const { return scriptCalls_; }

 protected:
  QWidget* loadView() override;

 private:
  void followFile();
  void addOverlay(int page, const Value& entry, const std::vector<Decimal>& taxAmounts);

  std::shared_ptr<DocumentSchema> document_;
  QPointer<PdfOverlayHover> delegate_;
  std::optional<QUrl> pdfFileUrl_;
  std::unique_ptr<SmartPDFDocument> pdfDoc_;
  QString scriptFolder_;
  std::unique_ptr<JavascriptFeaturesAPI> script_;  // made on first use, kept for the view's life
  ObjectContext* observedContext_ = nullptr;
  int changeObserver_ = -1;
  NotificationCenter::ObserverId importObserver_ = 0;
  int scriptCalls_ = 0;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_CONTROLLER_H_
