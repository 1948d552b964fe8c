/*
 * Builds a popup with a calendar above a row of buttons and reports the chosen day through picked.
 */
#include "inspector/fields/date_popover.h"

#include "uikit/localize.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qd {

DatePopover::DatePopover(QWidget* parent)
    : QWidget(parent, Qt::Popup), picker_(new QCalendarWidget(this)), buttons_(new QHBoxLayout) {
  setObjectName(QStringLiteral("datePopover"));
  picker_->setObjectName(QStringLiteral("datePicker"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(picker_);
  layout->addLayout(buttons_);
  // A mouse click raises clicked, while Enter or a double-click raises activated. A double-click
  // can therefore report the same day more than once, and receivers have to cope with repeats.
  connect(picker_, &QCalendarWidget::clicked, this, &DatePopover::picked);
  connect(picker_, &QCalendarWidget::activated, this, &DatePopover::picked);
}

// The popover owns the button; the caller connects its action.
QPushButton* DatePopover::addButton(const QString& title) {
  auto* button = new QPushButton(localize(title), this);
  buttons_->addWidget(button);
  return button;
}

}  // namespace qd
