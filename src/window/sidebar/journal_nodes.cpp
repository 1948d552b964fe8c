/*
 * Builds the journal's tree from the dates of the documents. journalGroup first brings its inputs
 * into range, then reduces the dates to a set of financial years and has addYear make a node for
 * each, with the periods as children. Year and period bounds all come from periodBoundary, so one
 * node ends exactly where the next begins. The node for undated documents goes in last.
 */
#include "window/sidebar/journal_nodes.h"

#include "foundation/logger.h"
#include "platform/kit/dates.h"
#include "uikit/localize.h"
#include "window/sidebar/date_range_predicates.h"
#include "window/sidebar/sidebar_predicates.h"

#include <QDate>

#include <algorithm>
#include <set>

namespace qd {
namespace {

const QString kFolderImage = QStringLiteral("FolderTemplate");

// The start of the day, the day clamped to the month's length.
QDateTime clampedDate(int year, int month, int day) {
  // The month must already be 1 to 12: daysInMonth answers 0 for an invalid date, and std::clamp
  // needs a lower bound no greater than the upper one. Day 31 in April becomes 30.
  const int length = QDate(year, month, 1).daysInMonth();
  return dateWithYear(year, month, std::clamp(day, 1, length));
}

// The date `monthsFromStart` months after the start of the financial year `year`.
QDateTime periodBoundary(int year, int monthsFromStart, const JournalInputs& inputs) {
  // Months are counted from zero so that the division carries into the next year: start month 4
  // and 9 months on give s = 12, which is January of year + 1.
  const int s = monthsFromStart + inputs.startMonth - 1;
  return clampedDate(year + s / 12, s % 12 + 1, inputs.startDay);
}

// The live documents whose key lies in [start, end).
TreeObjectPtr journalNode(const QString& title, const QString& uid, const JournalInputs& inputs, const QDateTime& start,
                          const QDateTime& end, bool unconfirmedBadge) {
  const Predicate predicate = livePredicate().andWith(dateRangePredicate(inputs.key, start, end));
  std::optional<Predicate> badge;
  // Built on the node's own predicate, so the badge counts only unconfirmed documents within the
  // same range.
  if (unconfirmedBadge) badge = predicate.andWith(unconfirmedPredicate());
  TreeObjectPtr node = TreeObject::make(TreeNodeKind::Journal, title);
  // The grouping repeats the key and bounds of the predicate. Change both together, or counts
  // added up from grouping keys will disagree with the documents the node lists.
  node->setGrouping(DocumentGrouping{DocumentGrouping::Kind::Range, inputs.key, Value(), start, end});
  node->setImageName(kFolderImage);
  node->setUid(uid);
  node->setBadgePredicate(std::move(badge));
  node->setPredicate(predicate);
  node->setSorting(byDate());
  return node;
}

QString yearTitle(int year, const JournalInputs& inputs) {
  // Month and day are packed into one number: 1 January is 101 and gets the plain year, while 1
  // April is 401 and turns 2024 into "2024 / 25".
  if (inputs.startMonth * 100 + inputs.startDay <= 101) return QString::number(year);
  return QString::number(year) + QStringLiteral(" / ") + QString::number(year + 1).mid(2);
}

QString periodTitle(int i, const JournalInputs& inputs, const QStringList& names) {
  const int n = static_cast<int>(names.size());
  // Only month names rotate with the start month: from April, i = 9 gives (3 + 9) % 12 = 0,
  // January. Longer periods are named by their position in the financial year.
  const int k = inputs.step == 1 ? (inputs.startMonth - 1 + i) % 12 : i;
  if (k >= n) return {};
  if (inputs.startDay < 2) return names[k];
  // With a start day of 2 or later, a monthly period reaches into the following month, so both
  // names are shown; the modulo pairs December with January.
  return names[k] + QStringLiteral(" / ") + names[(k + 1) % n];
}

void addYear(TreeObject& group, int year, const JournalInputs& inputs) {
  TreeObjectPtr yearNode =
      journalNode(yearTitle(year, inputs), QStringLiteral("journal/%1").arg(year), inputs,
                  periodBoundary(year, 0, inputs), periodBoundary(year, 12, inputs), inputs.showUnconfirmed);
  LumoLogger::log().info(QStringLiteral("Journal year: ") + yearNode->predicate()->description());
  auto names = inputs.periodNames.find(inputs.step);
  if (names != inputs.periodNames.end() && !names->second.isEmpty()) {
    // The step is 1, 3, 4 or 6 by now, each a divisor of 12, so the last period ends with the
    // year: a step of 4 gives three periods and a final boundary at month 12.
    for (int i = 0; i < 12 / inputs.step; ++i)
      yearNode->addChild(journalNode(periodTitle(i, inputs, names->second),
                                     QStringLiteral("journal/%1/%2").arg(year).arg(i + 1), inputs,
                                     periodBoundary(year, i * inputs.step, inputs),
                                     periodBoundary(year, (i + 1) * inputs.step, inputs), inputs.showUnconfirmed));
  }
  group.addChild(std::move(yearNode));
}

}  // namespace

int journalStep(int stored) { return stored == 3 || stored == 4 || stored == 6 ? stored : 1; }

QDateTime financialYearStart(int year, int startMonth, int startDay) {
  return clampedDate(year, std::clamp(startMonth, 1, 12), startDay);
}

int financialYearOf(const QDateTime& date, int startMonth, int startDay) {
  const int year = yearOfCommonEra(date);
  // The start day itself belongs to the new year: with a start on 1 April, 31 March 2024 falls in
  // 2023 and 1 April 2024 in 2024.
  return date >= financialYearStart(year, startMonth, startDay) ? year : year - 1;
}

Predicate undatedDocumentsPredicate(const QString& key) {
  // A document whose busy value was never set counts as idle, hence the nil test beside the false
  // one.
  return Predicate::format(
      QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE) AND %K == nil AND (busy == nil OR busy == false)"),
      {Value(key)});
}

std::optional<Predicate> unconfirmedBadgePredicate(const std::optional<Predicate>& predicate, bool showUnconfirmed) {
  if (!predicate) return unconfirmedPredicate();
  if (!showUnconfirmed) return std::nullopt;
  return predicate->andWith(unconfirmedPredicate());
}

TreeObjectPtr journalGroup(const std::vector<QDateTime>& dates, const JournalInputs& given,
                           const std::function<int64_t(const Predicate&)>& countUndated) {
  // Works on a corrected copy, because addYear divides by the step and the boundaries need a real
  // month; a step of 0 must not get that far.
  JournalInputs inputs = given;
  inputs.step = journalStep(inputs.step);
  inputs.startMonth = std::clamp(inputs.startMonth, 1, 12);
  inputs.startDay = std::clamp(inputs.startDay, 1, 31);

  TreeObjectPtr group = TreeObject::make(TreeNodeKind::Group, localize(QStringLiteral("Journal")));
  group->setSourceGroup(true);
  group->setUid(tree_uid::kJournal);

  // The set folds many dates into one entry per year, and the descending order puts the newest
  // year first.
  std::set<int, std::greater<>> years;
  for (const QDateTime& date : dates)
    if (date.isValid()) years.insert(financialYearOf(date, inputs.startMonth, inputs.startDay));
  for (int year : years) addYear(*group, year, inputs);

  const Predicate undated = undatedDocumentsPredicate(inputs.key);
  if (years.empty() || countUndated(undated) >= 1) {
    TreeObjectPtr others = TreeObject::make(TreeNodeKind::Plain, localize(QStringLiteral("no-date")));
    others->setImageName(kFolderImage);
    others->setUid(tree_uid::kJournalOthers);
    others->setPredicate(undated);
    others->setSorting(byDate());
    group->addChild(std::move(others));
  }
  return group;
}

}  // namespace qd
