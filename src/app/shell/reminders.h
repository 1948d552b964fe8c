// Reminders: the filing reminders, shown as desktop notifications.
//
// Desktop notifications cannot be scheduled, so the pending dates are kept in the user
// default "ReminderDates" (ISO 8601 texts in UTC) and the running program shows a reminder
// once one of them has passed. It looks at least every hour and after the computer wakes
// up: a single timer cannot wait for weeks, and a monotonic timer stands still while the
// computer sleeps. The settings "ReminderActive", "ReminderPeriod" and "ReminderEndOf" are
// read by install(); a change takes effect at the next launch.
//
// Main thread only.

#ifndef QUILLDESK_APP_SHELL_REMINDERS_H_
#define QUILLDESK_APP_SHELL_REMINDERS_H_

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace qd {

class Notifier;
class UserDefaults;

inline const QString kReminderDatesKey = QStringLiteral("ReminderDates");

class Reminders : public QObject {
  Q_OBJECT

 public:
  static constexpr int kLongestWaitMs = 60 * 60 * 1000;

  Reminders(UserDefaults& defaults, Notifier& notifier, QObject* parent = nullptr);

  // At launch: shows one catch-up reminder when stored dates passed while the program was
  // not running, then replaces the stored dates by the next six (none when reminders are
  // off) and starts watching them.
  void install();
  // Shows one reminder when stored dates have passed and drops those dates; when none is
  // left, the next six are stored. Runs from the timer and after a wake-up.
  void checkDue();

  std::vector<QDateTime> pendingDates() const;

  // Shows the reminder notification now; done(shown) as Notifier::notify says.
  static void showReminder(Notifier& notifier, std::function<void(bool shown)> done = {});

 private Q_SLOTS:
  void onPrepareForSleep(bool sleeping);

 private:
  void store(const std::vector<QDateTime>& dates);
  std::vector<QDateTime> nextDates() const;
  void scheduleCheck();

  UserDefaults& defaults_;
  Notifier& notifier_;
  QTimer timer_;
};

}  // namespace qd

#endif  // QUILLDESK_APP_SHELL_REMINDERS_H_
