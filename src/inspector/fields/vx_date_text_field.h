// VXDateTextField: the date field of the inspector's forms. Clicked while not focused it shows
// its date popover (set by the owning panel) and starts editing. While focused it keeps the
// Up and Down keys for itself and steps its date: a day, with Alt a month, with Ctrl a year;
// the stepped date is written straight into what the field's RecordBinding points to, and an
// empty date steps to now. A field without binding steps nothing. Main thread only.

#ifndef QUILLDESK_INSPECTOR_FIELDS_VX_DATE_TEXT_FIELD_H_
#define QUILLDESK_INSPECTOR_FIELDS_VX_DATE_TEXT_FIELD_H_

#include "uikit/vx_text_field.h"

#include <QPointer>

namespace qd {

class VXDateTextField : public VXTextField {
  Q_OBJECT

 public:
  explicit VXDateTextField(QWidget* parent = nullptr);

  QWidget* popover() const { return popover_; }
  void setPopover(QWidget* popover) { popover_ = popover; }
  // Shows the popover below the field, at its right edge.
  void showPopover();
  // The bound value becomes now, and the popover closes.
  void doSetToday();
  void addingDays(int days, int months, int years);

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // A click into the field while it was not being edited: shows the popover.
  virtual void didClickToStartEditing() { showPopover(); }

 private:
  QPointer<QWidget> popover_;
  bool focusedByClick_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_FIELDS_VX_DATE_TEXT_FIELD_H_
