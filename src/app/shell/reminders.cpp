/*
 * Keeps the reminder dates in the user defaults and watches them with one single-shot timer.
 * install() replaces the list and arms the timer; from then on the timer and the wake-up signal
 * both lead to checkDue(), which shows a reminder, drops what has passed, refills an exhausted
 * list and arms the timer again. Each step reads the list afresh from the defaults, so there is no
 * second copy to keep in step.
 */
#include "app/shell/reminders.h"

#include <QDBusConnection>
#include <algorithm>

#include "app/shell/reminder_schedule.h"
#include "platform/kit/dates.h"
#include "platform/kit/notifier.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

namespace qd {
namespace {

const QString kReminderActive = QStringLiteral("ReminderActive");
const QString kReminderPeriod = QStringLiteral("ReminderPeriod");
const QString kReminderEndOf = QStringLiteral("ReminderEndOf");

}  // namespace

Reminders::Reminders(UserDefaults& defaults, Notifier& notifier, QObject* parent)
    : QObject(parent), defaults_(defaults), notifier_(notifier) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &Reminders::checkDue);
  // logind announces sleep and wake-up; without a system bus the hourly check remains.
  QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                       QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                       QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

// Leaves the stored dates alone: showing a reminder here neither uses one up nor reschedules any.
void Reminders::showReminder(Notifier& notifier, std::function<void(bool shown)> done) {
  notifier.notify(QStringLiteral("Quilldesk"), localize(QStringLiteral("Are there documents waiting to be filed?")),
                  {{QStringLiteral("default"), QStringLiteral("Quilldesk")},
                   {QStringLiteral("do-begin"), localize(QStringLiteral("Do Begin"))}},
                  {{QStringLiteral("reminder"), true}}, std::move(done));
}

std::vector<QDateTime> Reminders::pendingDates() const {
  std::vector<QDateTime> dates;
  for (const Value& text : defaults_.arrayValue(kReminderDatesKey)) {
    const QDateTime date = vxDateFromJSONString(text.toString());
    if (date.isValid()) dates.push_back(date);  // a hand-edited entry that is no date is dropped
  }
  // install() and scheduleCheck() take front() as the earliest date, and checkDue() splits the
  // list at the first future one; all three need ascending order.
  std::sort(dates.begin(), dates.end());
  return dates;
}

void Reminders::store(const std::vector<QDateTime>& dates) {
  if (dates.empty()) {
    defaults_.remove(kReminderDatesKey);
    return;
  }
  ValueArray texts;
  for (const QDateTime& date : dates) texts.push_back(Value(jsonStringFromDate(date)));
  defaults_.setValue(kReminderDatesKey, Value(std::move(texts)));
}

// Empty when reminders are off, which makes store() remove the key and scheduleCheck() stop the
// timer.
std::vector<QDateTime> Reminders::nextDates() const {
  if (!defaults_.boolValue(kReminderActive, true)) return {};
  return reminderDates(Clock::now(), int(defaults_.intValue(kReminderPeriod)), defaults_.intValue(kReminderEndOf) != 0);
}

void Reminders::install() {
  const std::vector<QDateTime> before = pendingDates();
  const bool active = defaults_.boolValue(kReminderActive, true);
  // Has to run before store() overwrites the old dates. Only the earliest is tested, so three
  // missed dates still give one reminder.
  if (active && !before.empty() && before.front() <= Clock::now()) showReminder(notifier_);
  store(nextDates());
  scheduleCheck();
}

void Reminders::checkDue() {
  const QDateTime now = Clock::now();
  std::vector<QDateTime> dates = pendingDates();
  const auto firstFuture = std::find_if(dates.begin(), dates.end(), [&now](const QDateTime& d) { return d > now; });
  if (firstFuture != dates.begin()) {
    // Several dates passed at once (the computer slept through them): one reminder says it.
    showReminder(notifier_);
    dates.erase(dates.begin(), firstFuture);
    // Refills only an exhausted list: when two of six dates have passed, the other four stay as
    // they are.
    store(dates.empty() ? nextDates() : dates);
  }
  scheduleCheck();
}

void Reminders::scheduleCheck() {
  const std::vector<QDateTime> dates = pendingDates();
  if (dates.empty()) {
    timer_.stop();
    return;
  }
  const qint64 untilNext = Clock::now().msecsTo(dates.front());
  // A date already past gives 0 and fires at once; one three days away waits an hour, after which
  // checkDue() finds nothing due and arms the timer again. The upper bound also keeps the value
  // within int.
  timer_.start(int(std::clamp<qint64>(untilNext, 0, kLongestWaitMs)));
}

void Reminders::onPrepareForSleep(bool sleeping) {
  // logind sends true before sleep and false after waking; only the second can find dates that
  // passed meanwhile.
  if (!sleeping) checkDue();
}

}  // namespace qd
