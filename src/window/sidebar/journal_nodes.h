// The journal of the sidebar: one node per financial year with dated documents, newest
// first, each with one node per period (months, quarters, trimesters or semesters) of that
// financial year, then the node of documents without a date. A financial year starts on any
// day; years and periods run from that day to the same day a year or period later, and a
// start day that a month lacks is that month's last day. Pure functions of their inputs;
// any thread.

#ifndef QUILLDESK_WINDOW_SIDEBAR_JOURNAL_NODES_H_
#define QUILLDESK_WINDOW_SIDEBAR_JOURNAL_NODES_H_

#include "window/sidebar/date_period_names.h"
#include "window/sidebar/tree_object.h"

#include <QDateTime>

#include <functional>
#include <vector>

namespace qd {

struct JournalInputs {
  int step = 1;         // months per period: 1, 3, 4 or 6
  int startDay = 1;     // of the financial year, 1 to 31
  int startMonth = 1;   // 1 to 12
  QString key = QStringLiteral("date");
  bool showUnconfirmed = false;
  DatePeriodNames periodNames;
};

// The stored months per period as the journal uses it: 3, 4 and 6 stay, anything else is 1.
int journalStep(int stored);
// The date the financial year `year` starts at.
QDateTime financialYearStart(int year, int startMonth, int startDay);
// The financial year that holds the date: the calendar year in which it begins.
int financialYearOf(const QDateTime& date, int startMonth, int startDay);
// Live documents without the journal key's date that no import is working on.
Predicate undatedDocumentsPredicate(const QString& key);
// The badge of an unconfirmed count: nothing gives the unconfirmed predicate; otherwise the
// AND of the predicate and the unconfirmed one while showUnconfirmed is on, else no badge.
std::optional<Predicate> unconfirmedBadgePredicate(const std::optional<Predicate>& predicate, bool showUnconfirmed);

// The Journal group with its year and period nodes for the journal dates of the live
// documents. countUndated counts the documents of a predicate; it is asked only when a year
// node exists, and "journal/others" is added when it answers 1 or more, or when there is no
// year node at all.
TreeObjectPtr journalGroup(const std::vector<QDateTime>& dates, const JournalInputs& inputs,
                           const std::function<int64_t(const Predicate&)>& countUndated);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_JOURNAL_NODES_H_
