// VXPDFButton: one value overlay over the PDF, a flat button in the colour of its value's
// kind with a tooltip saying what a click sets. It reports entering, leaving and clicking,
// with its found element, to the hover state of the detail area. Main thread only.

#ifndef QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_BUTTON_H_
#define QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_BUTTON_H_

#include "import/parsers/vx_found_element.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <memory>

namespace qd {

class PdfOverlayHover;

// The value colours, opaque.
QColor ledraAmountColor();
QColor ledraTaxColor();
QColor ledraDateColor();
QColor ledraIbanColor();
QColor ledraIdentColor();
QColor ledraCreditColor();
QColor ledraDebitColor();

class VXPDFButton : public QAbstractButton {
  Q_OBJECT

 public:
  VXPDFButton(std::shared_ptr<VXFoundElement> element, const QColor& colour, bool active, QWidget* parent = nullptr);
  ~VXPDFButton() override;

  QPointer<PdfOverlayHover> delegate;
  const std::shared_ptr<VXFoundElement>& representedObject() const { return element_; }
  const QColor& colour() const { return colour_; }
  bool isActive() const { return active_; }
  // The fill as drawn now: stronger when active, faint while the pointer is in the viewer.
  QColor backgroundColour() const;
  // The border, none (transparent) when not active.
  QColor borderColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::shared_ptr<VXFoundElement> element_;
  QColor colour_;
  bool active_;
  bool entered_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_BUTTON_H_
