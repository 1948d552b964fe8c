// DetailOverlayHover: the detail area's part of hovering and clicking the value overlays over
// the PDF. While a found value is hovered, the field a click would change is tinted in the
// value's colour: the panels hear it through NOTIFICATION_shouldUpdateValueHighlights ("tax"
// in tax mode, with "add" or "set", "gross" for other amounts, "date"), and the detail area's
// own gross and date fields, when it has them, are tinted directly. Leaving the hovered
// overlay resets every field; leaving another one (overlays overlap) changes nothing. A click
// applies the click-to-assign rules to the shown document. Main thread only.

#ifndef QUILLDESK_INSPECTOR_DETAIL_DETAIL_OVERLAY_HOVER_H_
#define QUILLDESK_INSPECTOR_DETAIL_DETAIL_OVERLAY_HOVER_H_

#include "inspector/detail/click_to_assign.h"
#include "inspector/pdfview/pdf_overlay_hover.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace qd {

// The kind of a found value, by its class.
FoundKind foundKindOf(const VXFoundElement& element);

class DetailOverlayHover : public PdfOverlayHover {
  Q_OBJECT

 public:
  explicit DetailOverlayHover(QObject* parent = nullptr);

  // Fields tinted directly, besides the panels; either may be null.
  void setTintedFields(QWidget* grossField, QWidget* dateField);
  // The gross field's background when the detail area last appeared; restored after hovering.
  void setDefaultTextFieldBackgroundColor(const QColor& colour) { defaultBackground_ = colour; }

  void didMouseEnter(const std::shared_ptr<VXFoundElement>& element) override;
  void didMouseExit(const std::shared_ptr<VXFoundElement>& element) override;
  void didClick(const std::shared_ptr<VXFoundElement>& element) override;
  // The highlight of the hovered value again, for the modes of this moment.
  void refreshHighlight();

 private:
  void highlight(const VXFoundElement& element);
  void tint(QWidget* field, const QColor& colour);

  QPointer<QWidget> grossField_;
  QPointer<QWidget> dateField_;
  QColor defaultBackground_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_DETAIL_DETAIL_OVERLAY_HOVER_H_
