// VXInfoPayment: when a booking was paid. Clicking into the payment-date field while it is not
// focused opens the payment popover: a calendar that always opens on today, a today button and
// a button that takes over the document date (enabled only while the document has one). Each
// choice writes the payment date and closes the popover.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_PAYMENT_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_PAYMENT_H_

#include "inspector/fields/vx_date_text_field.h"
#include "inspector/fields/date_popover.h"
#include "inspector/panels/field_activation.h"
#include "inspector/panels/vx_info_panel.h"

#include <QDateTime>
#include <QPointer>
#include <functional>

class QPushButton;

namespace Ui {
class VXInfoPayment;
}

namespace qd {

class DatePopover;

// The payment-date field: it has no popover of its own; a click while not focused asks its
// panel to open the payment popover, then starts editing.
class VXInfoPaymentDateTextField : public VXDateTextField {
  Q_OBJECT

 public:
  using VXDateTextField::VXDateTextField;
  void setDelegatePopover(std::function<void()> openDatePopover) { openDatePopover_ = std::move(openDatePopover); }

 protected:
  void didClickToStartEditing() override;

 private:
  std::function<void()> openDatePopover_;
};

class VXInfoPayment : public VXInfoPanel {
  Q_OBJECT

 public:
  explicit VXInfoPayment(QObject* parent = nullptr);
  ~VXInfoPayment() override;

  VXInfoPaymentDateTextField* textField() const;
  DatePopover* popover() const { return popover_; }
  QPushButton* documentDateButton() const { return documentDateButton_; }
  const QDateTime& tempDateValue() const { return tempDateValue_; }

  void openDatePopover();
  void closeDatePopover();
  // The calendar's choice, the document-date button and the today button.
  void doCalendarAction(const QDate& day);
  void doSetDate();
  void doSetToday();

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;

 private:
  void setPaymentDate(const QDateTime& date);

  std::unique_ptr<Ui::VXInfoPayment> ui_;
  QPointer<DatePopover> popover_;
  QPushButton* documentDateButton_ = nullptr;
  QDateTime tempDateValue_;
  FieldActivationPoster activation_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_PAYMENT_H_
