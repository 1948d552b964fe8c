// PdfOverlayHover: what the value overlays over the PDF report to, and what the viewer asks
// about them: how many overlays the pointer is inside (entries minus exits, so overlapping
// overlays count right), the found value under it, whether the pointer is inside the viewer,
// and the click modes. The detail area extends it with what hovering and clicking do to the
// document (didMouseEnter, didMouseExit, didClick are virtual for that).
//
// render() rebuilds the overlays through the PDF controller; callable from any thread, it
// hops to the main thread. Everything else: main thread only.

#ifndef QUILLDESK_INSPECTOR_PDFVIEW_PDF_OVERLAY_HOVER_H_
#define QUILLDESK_INSPECTOR_PDFVIEW_PDF_OVERLAY_HOVER_H_

#include "import/parsers/vx_found_element.h"
#include "model/document_schema.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>

namespace qd {

class VXPDFController;

class PdfOverlayHover : public QObject {
  Q_OBJECT

 public:
  explicit PdfOverlayHover(QObject* parent = nullptr);
  ~PdfOverlayHover() override;

  // The controller whose overlays render() rebuilds.
  VXPDFController* pdfController() const;
  void setPdfController(VXPDFController* controller);
  // The document shown; the value and selection actions of the viewer change it.
  const std::shared_ptr<DocumentSchema>& document() const { return document_; }
  void setDocument(std::shared_ptr<DocumentSchema> document) { document_ = std::move(document); }

  // Above 0 while the pointer is over an overlay.
  int64_t isPointerInsideOfButton() const { return pointerInsideOfButton_; }
  // The element of the overlay entered last, until that one is left.
  const std::shared_ptr<VXFoundElement>& currentElement() const { return currentElement_; }
  bool isPointerInsideOfPDFView() const { return pointerInsideOfPDFView_; }
  void setPointerInsideOfPDFView(bool inside) { pointerInsideOfPDFView_ = inside; }

  // Amount clicks set the tax: Option (Alt) held, or the inspector's tax field being edited.
  virtual bool isTaxMode() const;
  // Tax clicks add to the tax: Shift or Command (Ctrl) held.
  virtual bool isAddMode() const;
  // The key of the inspector field being edited ("tax", "gross"; "-" for none); the detail
  // area keeps it up to date.
  const QString& currentActiveKeyPath() const { return currentActiveKeyPath_; }
  void setCurrentActiveKeyPath(const QString& key) { currentActiveKeyPath_ = key; }

  // Overlay callbacks, with the overlay's own element. The base keeps the counter and the
  // current element; subclasses call it first.
  virtual void didMouseEnter(const std::shared_ptr<VXFoundElement>& element);
  virtual void didMouseExit(const std::shared_ptr<VXFoundElement>& element);
  virtual void didClick(const std::shared_ptr<VXFoundElement>& element);

  // Removes the overlays and builds them again; from any thread.
  void render();

 Q_SIGNALS:
  // The counter or the current element changed.
  void hoverChanged();
  void clicked(const std::shared_ptr<qd::VXFoundElement>& element);

 protected:
  // The main-thread work of render().
  virtual void renderNow();

 private:
  QPointer<VXPDFController> pdfController_;
  std::shared_ptr<DocumentSchema> document_;
  int64_t pointerInsideOfButton_ = 0;
  std::shared_ptr<VXFoundElement> currentElement_;
  bool pointerInsideOfPDFView_ = false;
  QString currentActiveKeyPath_ = QStringLiteral("-");
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PDFVIEW_PDF_OVERLAY_HOVER_H_
