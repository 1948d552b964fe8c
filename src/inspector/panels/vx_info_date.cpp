#include "inspector/panels/vx_info_date.h"

#include "inspector/fields/date_popover.h"
#include "inspector/fields/vx_date_text_field.h"
#include "ui_vx_info_date.h"

namespace qd {

VXInfoDate::VXInfoDate(QObject* parent) : VXInfoPanel(parent) {}

VXInfoDate::~VXInfoDate() { checkReleasedDocument(); }

QWidget* VXInfoDate::loadView() { return loadForm(ui_); }

VXDateTextField* VXInfoDate::dateTextField() const { return ui_ ? ui_->dateTextField : nullptr; }

void VXInfoDate::viewDidLoad() {
  VXInfoPanel::viewDidLoad();
  popover_ = new DatePopover(view());
  ui_->dateTextField->setPopover(popover_);
  ui_->dateTextField->setResponderDelegate(&activation_);
  connect(popover_->addButton(QStringLiteral("Today")), &QPushButton::clicked, ui_->dateTextField,
          &VXDateTextField::doSetToday);
  connect(popover_, &DatePopover::picked, this, [this](const QDate& day) {
    if (RecordBinding* binding = RecordBinding::of(ui_->dateTextField)) binding->write(Value(day.startOfDay()));
    popover_->hide();
  });
}

void VXInfoDate::documentDidChange() {
  highlight_.follow(document() ? ui_->dateTextField : nullptr);
  if (!document()) return;
  // The calendar opens on the document's day, or on today for a document without date,
  // which stays without one until the user picks a day.
  const std::optional<QDateTime> date = document()->date(QStringLiteral("date"));
  popover_->datePicker()->setSelectedDate(date ? date->date() : QDate::currentDate());
}

}  // namespace qd
