// VXInfoDate: the document date, typed in its date field or picked in the field's popover
// (a calendar and a today button). A document without date shows today in the calendar and
// keeps its date empty. The field takes the date highlight while a found date is hovered in
// the PDF, and tells the detail area when it is being edited.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_DATE_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_DATE_H_

#include "inspector/fields/date_popover.h"
#include "inspector/panels/field_activation.h"
#include "inspector/panels/value_highlight.h"
#include "inspector/panels/vx_info_panel.h"

#include <QPointer>

namespace Ui {
class VXInfoDate;
}

namespace qd {

class DatePopover;
class VXDateTextField;

class VXInfoDate : public VXInfoPanel {
  Q_OBJECT

 public:
  explicit VXInfoDate(QObject* parent = nullptr);
  ~VXInfoDate() override;

  VXDateTextField* dateTextField() const;
  DatePopover* popover() const { return popover_; }

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;
  void documentDidChange() override;

 private:
  std::unique_ptr<Ui::VXInfoDate> ui_;
  QPointer<DatePopover> popover_;
  FieldActivationPoster activation_;
  ValueHighlight highlight_{QStringLiteral("date")};
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_DATE_H_
