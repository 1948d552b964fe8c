/*
 * Turns a click in the payment-date field into a popover and the popover's choice into a written
 * date. The field calls the callback installed in viewDidLoad, which places and shows the popover;
 * the popover's signals lead to three handlers that end in setPaymentDate. That method writes
 * through the field's RecordBinding, so nothing is written while the field has none.
 */
#include "inspector/panels/vx_info_payment.h"

#include "foundation/logger.h"
#include "inspector/fields/date_popover.h"
#include "ui_vx_info_payment.h"


namespace qd {

void VXInfoPaymentDateTextField::didClickToStartEditing() {
  // Calling an empty std::function throws, so a field without a callback skips it.
  if (openDatePopover_) openDatePopover_();
}

VXInfoPayment::VXInfoPayment(QObject* parent) : VXInfoPanel(parent) {}

VXInfoPayment::~VXInfoPayment() {
  // The field holds a lambda that captures this and a pointer to activation_, so both are
  // withdrawn while the members still exist.
  if (ui_) {
    ui_->textField->setDelegatePopover(nullptr);
    ui_->textField->setResponderDelegate(nullptr);
  }
  checkReleasedDocument();
}

QWidget* VXInfoPayment::loadView() { return loadForm(ui_); }

VXInfoPaymentDateTextField* VXInfoPayment::textField() const { return ui_ ? ui_->textField : nullptr; }

void VXInfoPayment::viewDidLoad() {
  VXInfoPanel::viewDidLoad();
  popover_ = new DatePopover(view());
  documentDateButton_ = popover_->addButton(QStringLiteral("Document date"));
  documentDateButton_->setObjectName(QStringLiteral("documentDateButton"));
  QPushButton* today = popover_->addButton(QStringLiteral("Today"));
  today->setObjectName(QStringLiteral("todayButton"));
  connect(documentDateButton_, &QPushButton::clicked, this, &VXInfoPayment::doSetDate);
  connect(today, &QPushButton::clicked, this, &VXInfoPayment::doSetToday);
  connect(popover_, &DatePopover::picked, this, &VXInfoPayment::doCalendarAction);
  ui_->textField->setDelegatePopover([this] { openDatePopover(); });
  ui_->textField->setResponderDelegate(&activation_);
}

void VXInfoPayment::openDatePopover() {
  if (!popover_ || !ui_->textField->isVisible()) return;
  // The calendar always opens on today, whatever payment date the document has.
  tempDateValue_ = QDate::currentDate().startOfDay();
  popover_->datePicker()->setSelectedDate(tempDateValue_.date());
  documentDateButton_->setEnabled(document() && document()->date(QStringLiteral("date")).has_value());
  popover_->adjustSize();
  // Aligns the right edges: with a field 200 wide and a popover 260 wide, x is -60 in field
  // coordinates. The width is only right after adjustSize.
  popover_->move(ui_->textField->mapToGlobal(QPoint(ui_->textField->width() - popover_->width(), ui_->textField->height())));
  popover_->show();
}

void VXInfoPayment::closeDatePopover() {
  if (popover_) popover_->hide();
}

void VXInfoPayment::doCalendarAction(const QDate& day) {
  LumoLogger::log().info(QStringLiteral("Action"));
  tempDateValue_ = day.startOfDay();
  if (!document()) return;
  closeDatePopover();
  setPaymentDate(tempDateValue_);
}

void VXInfoPayment::doSetDate() {
  const std::optional<QDateTime> date = document() ? document()->date(QStringLiteral("date")) : std::nullopt;
  if (!date) return;
  // The document's date goes on with its time of day, whereas the calendar and Today pass the
  // start of a day.
  setPaymentDate(*date);
  closeDatePopover();
}

void VXInfoPayment::doSetToday() {
  if (!document()) return;
  setPaymentDate(QDate::currentDate().startOfDay());
  closeDatePopover();
}

void VXInfoPayment::setPaymentDate(const QDateTime& date) {
  if (RecordBinding* binding = RecordBinding::of(ui_->textField)) binding->write(Value(date));
}

}  // namespace qd
