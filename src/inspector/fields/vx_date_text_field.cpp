#include "inspector/fields/vx_date_text_field.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "inspector/binding/record_binding.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace qd {

namespace {

struct Step {
  const char* command;
  int days;
  int months;
  int years;
};

// The step of an Up or Down key with its modifiers; nullptr for any other key.
const Step* stepOfKey(const QKeyEvent* event) {
  static constexpr Step kSteps[] = {
      {"moveUp:", 1, 0, 0},
      {"moveDown:", -1, 0, 0},
      {"moveToBeginningOfParagraph:", 0, 1, 0},
      {"moveToEndOfParagraph:", 0, -1, 0},
      {"moveToBeginningOfDocument:", 0, 0, 1},
      {"moveToEndOfDocument:", 0, 0, -1},
  };
  const bool up = event->key() == Qt::Key_Up;
  if (!up && event->key() != Qt::Key_Down) return nullptr;
  const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
  const int row = modifiers == Qt::ControlModifier ? 4 : modifiers == Qt::AltModifier ? 2 : modifiers ? -1 : 0;
  return row < 0 ? nullptr : &kSteps[row + (up ? 0 : 1)];
}

}  // namespace

VXDateTextField::VXDateTextField(QWidget* parent) : VXTextField(parent) {}

void VXDateTextField::showPopover() {
  QD_SOFT_ASSERT_MSG(isMainThread(), QStringLiteral("Code running outside of main thread."));
  if (!popover_) return;
  popover_->adjustSize();
  popover_->move(mapToGlobal(QPoint(width() - popover_->width(), height())));
  popover_->show();
}

void VXDateTextField::doSetToday() {
  if (RecordBinding* binding = RecordBinding::of(this)) binding->write(Value(QDateTime::currentDateTime()));
  if (popover_) popover_->hide();
}

void VXDateTextField::addingDays(int days, int months, int years) {
  RecordBinding* binding = RecordBinding::of(this);
  if (!binding) return;
  // What is typed so far is the date to step from.
  binding->commitEdit();
  const Value current = binding->storedValue();
  const QDateTime date =
      current.isDate() ? current.toDate().addYears(years).addMonths(months).addDays(days) : QDateTime::currentDateTime();
  binding->write(Value(date));
}

bool VXDateTextField::event(QEvent* event) {
  // The stepping keys stay with the field while it is focused, whatever shortcuts the window has.
  if (event->type() == QEvent::ShortcutOverride && stepOfKey(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return VXTextField::event(event);
}

void VXDateTextField::keyPressEvent(QKeyEvent* event) {
  if (const Step* step = stepOfKey(event)) {
    LumoLogger::log().log(QStringLiteral("doCommandBySelector %1").arg(QString::fromLatin1(step->command)), 16);
    addingDays(step->days, step->months, step->years);
    return;
  }
  VXTextField::keyPressEvent(event);
}

void VXDateTextField::focusInEvent(QFocusEvent* event) {
  // The focus of a click arrives before the click itself.
  focusedByClick_ = event->reason() == Qt::MouseFocusReason;
  VXTextField::focusInEvent(event);
}

void VXDateTextField::mousePressEvent(QMouseEvent* event) {
  const bool wasEditing = hasFocus() && !focusedByClick_;
  focusedByClick_ = false;
  VXTextField::mousePressEvent(event);
  // Once the click is over: an open popup takes every mouse event, the click's release too.
  if (!wasEditing) QTimer::singleShot(0, this, &VXDateTextField::didClickToStartEditing);
}

}  // namespace qd
