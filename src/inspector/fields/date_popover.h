// DatePopover: the small popup of the date fields: a calendar and a row of buttons below it.
// It closes when the user clicks elsewhere. Main thread only.

#ifndef QUILLDESK_INSPECTOR_FIELDS_DATE_POPOVER_H_
#define QUILLDESK_INSPECTOR_FIELDS_DATE_POPOVER_H_

#include <QCalendarWidget>
#include <QPushButton>
#include <QWidget>

class QHBoxLayout;

namespace qd {

class DatePopover : public QWidget {
  Q_OBJECT

 public:
  explicit DatePopover(QWidget* parent);

  QCalendarWidget* datePicker() const { return picker_; }
  // A button of the row, with a localised title.
  QPushButton* addButton(const QString& title);

 Q_SIGNALS:
  // The user chose a day in the calendar (not a change made by code).
  void picked(const QDate& day);

 private:
  QCalendarWidget* picker_;
  QHBoxLayout* buttons_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_FIELDS_DATE_POPOVER_H_
