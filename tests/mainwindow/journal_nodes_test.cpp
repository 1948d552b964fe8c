/*
 * Checks how journalGroup turns document dates and the period settings into year nodes with period
 * nodes below them. Each test builds its settings with inputs, passes dates and a function that
 * counts undated documents, and then reads uids, titles and children. The predicates are tried on
 * small in-memory documents at the edges of a node's span, where the start belongs to the node and
 * the end to the next one. Start days other than the first, start days a month lacks, and years
 * that begin in the middle of a calendar year get most of the attention.
 */
#include <gtest/gtest.h>

#include "platform/kit/dates.h"
#include "window/sidebar/journal_nodes.h"

namespace qd::testing {
namespace {

// Answers for the key "date" alone. Any other key reads as empty, including the payment date and
// the flags for deleted or busy documents, so the predicates must accept a document without those
// flags.
class Document : public KeyValueSource {
 public:
  explicit Document(QDateTime date) : date_(date) {}
  Value valueForKeyPath(const QString& key) const override {
    // An invalid date also reads as empty, which is how a test makes an undated document.
    if (key == QLatin1String("date") && date_.isValid()) return Value(date_);
    return Value();
  }

 private:
  QDateTime date_;
};

// The step is the length of a period in months and also the key of its names, so each list holds
// 12 / step entries: 12, 4, 3 and 2.
JournalInputs inputs(int day, int month, int step) {
  JournalInputs made;
  made.startDay = day;
  made.startMonth = month;
  made.step = step;
  made.periodNames = {{1, {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                           "October", "November", "December"}},
                      {3, {"Q1", "Q2", "Q3", "Q4"}},
                      {4, {"1st trimester", "2nd trimester", "3rd trimester"}},
                      {6, {"1st semester", "2nd semester"}}};
  return made;
}

// Reports no undated documents, so a group that has a year gets no extra node at its end.
int64_t noUndated(const Predicate&) { return 0; }

// The node covers [start, end): its first instant and the one before the end, not the instants around.
void expectSpan(const TreeObject& node, const QDateTime& start, const QDateTime& end) {
  SCOPED_TRACE(node.uid().value_or("?").toStdString());
  EXPECT_TRUE(node.predicate()->evaluate(Document(start)));
  // One millisecond is the smallest step of a QDateTime, so these checks leave no room between the
  // last instant inside and the first one outside.
  EXPECT_TRUE(node.predicate()->evaluate(Document(end.addMSecs(-1))));
  EXPECT_FALSE(node.predicate()->evaluate(Document(start.addMSecs(-1))));
  EXPECT_FALSE(node.predicate()->evaluate(Document(end)));
}

TEST(JournalNodesTest, CalendarYearInMonths) {
  TreeObjectPtr group = journalGroup({dateWithYear(2024, 6, 3)}, inputs(1, 1, 1), noUndated);
  ASSERT_EQ(group->children().size(), 1u);
  const TreeObject& year = *group->children()[0];
  EXPECT_EQ(year.uid(), QStringLiteral("journal/2024"));
  EXPECT_EQ(year.title(), QStringLiteral("2024"));
  expectSpan(year, dateWithYear(2024, 1, 1), dateWithYear(2025, 1, 1));
  ASSERT_EQ(year.children().size(), 12u);
  EXPECT_EQ(year.children()[0]->title(), QStringLiteral("January"));
  EXPECT_EQ(year.children()[11]->title(), QStringLiteral("December"));
  // The number in a period's uid counts from 1, while the index of the child counts from 0.
  EXPECT_EQ(year.children()[0]->uid(), QStringLiteral("journal/2024/1"));
  EXPECT_EQ(year.children()[11]->uid(), QStringLiteral("journal/2024/12"));
  expectSpan(*year.children()[11], dateWithYear(2024, 12, 1), dateWithYear(2025, 1, 1));
}

TEST(JournalNodesTest, FinancialYearFromJulyInQuarters) {
  // 30 June 2024 belongs to the year that began in 2023, 1 July 2024 to the next.
  TreeObjectPtr group = journalGroup({dateWithYear(2024, 6, 30)}, inputs(1, 7, 3), noUndated);
  ASSERT_EQ(group->children().size(), 1u);
  const TreeObject& year = *group->children()[0];
  EXPECT_EQ(year.uid(), QStringLiteral("journal/2023"));
  EXPECT_EQ(year.title(), QStringLiteral("2023 / 24"));
  expectSpan(year, dateWithYear(2023, 7, 1), dateWithYear(2024, 7, 1));
  ASSERT_EQ(year.children().size(), 4u);
  // The quarters count from the start of the financial year, so Q1 is July to September here and
  // Q4 ends on 30 June 2024.
  EXPECT_EQ(year.children()[0]->title(), QStringLiteral("Q1"));
  expectSpan(*year.children()[0], dateWithYear(2023, 7, 1), dateWithYear(2023, 10, 1));
  expectSpan(*year.children()[3], dateWithYear(2024, 4, 1), dateWithYear(2024, 7, 1));
}

TEST(JournalNodesTest, FinancialYearFromTheFifteenthOfMarchInMonths) {
  TreeObjectPtr group = journalGroup({dateWithYear(2024, 3, 15)}, inputs(15, 3, 1), noUndated);
  const TreeObject& year = *group->children()[0];
  EXPECT_EQ(year.title(), QStringLiteral("2024 / 25"));
  ASSERT_EQ(year.children().size(), 12u);
  // A period from the 15th to the 15th touches two months and is named after both. The child at
  // index 9 starts nine months after March, on 15 December, and its end already lies in 2025.
  EXPECT_EQ(year.children()[0]->title(), QStringLiteral("March / April"));
  expectSpan(*year.children()[0], dateWithYear(2024, 3, 15), dateWithYear(2024, 4, 15));
  EXPECT_EQ(year.children()[9]->title(), QStringLiteral("December / January"));
  expectSpan(*year.children()[9], dateWithYear(2024, 12, 15), dateWithYear(2025, 1, 15));
  EXPECT_EQ(year.children()[11]->title(), QStringLiteral("February / March"));
  expectSpan(*year.children()[11], dateWithYear(2025, 2, 15), dateWithYear(2025, 3, 15));
}

TEST(JournalNodesTest, FinancialYearFromTheFifteenthOfMarchInSemesters) {
  TreeObjectPtr group = journalGroup({dateWithYear(2024, 3, 15)}, inputs(15, 3, 6), noUndated);
  const TreeObject& year = *group->children()[0];
  EXPECT_EQ(year.title(), QStringLiteral("2024 / 25"));
  ASSERT_EQ(year.children().size(), 2u);
  EXPECT_EQ(year.children()[0]->title(), QStringLiteral("1st semester / 2nd semester"));
  expectSpan(*year.children()[0], dateWithYear(2024, 3, 15), dateWithYear(2024, 9, 15));
  // After the last name the title goes back to the first, since this period runs on into the
  // following calendar year.
  EXPECT_EQ(year.children()[1]->title(), QStringLiteral("2nd semester / 1st semester"));
  expectSpan(*year.children()[1], dateWithYear(2024, 9, 15), dateWithYear(2025, 3, 15));
}

TEST(JournalNodesTest, AStartDayTheMonthLacksIsItsLastDay) {
  // From 31 January: the February period starts on the 29th (2024), and no period is skipped.
  TreeObjectPtr group = journalGroup({dateWithYear(2024, 2, 29)}, inputs(31, 1, 1), noUndated);
  const TreeObject& year = *group->children()[0];
  EXPECT_EQ(year.uid(), QStringLiteral("journal/2024"));
  ASSERT_EQ(year.children().size(), 12u);
  // Each start is worked out from the wanted day 31 and not from the start before it. After 29
  // February the next period begins on 31 March again, and then on 30 April.
  expectSpan(*year.children()[0], dateWithYear(2024, 1, 31), dateWithYear(2024, 2, 29));
  expectSpan(*year.children()[1], dateWithYear(2024, 2, 29), dateWithYear(2024, 3, 31));
  expectSpan(*year.children()[2], dateWithYear(2024, 3, 31), dateWithYear(2024, 4, 30));
  // A year starting on 31 April begins on the 30th, and the 30th belongs to it.
  EXPECT_EQ(financialYearOf(dateWithYear(2024, 4, 30), 4, 31), 2024);
  EXPECT_EQ(financialYearOf(dateWithYear(2024, 4, 29), 4, 31), 2023);
}

TEST(JournalNodesTest, YearsComeNewestFirst) {
  // The dates are out of order and two fall in 2022, so this covers both the sorting and the
  // merging into one node per year.
  TreeObjectPtr group = journalGroup(
      {dateWithYear(2022, 5, 1), dateWithYear(2024, 1, 1), dateWithYear(2023, 12, 31), dateWithYear(2022, 7, 7)},
      inputs(1, 1, 1), noUndated);
  std::vector<QString> uids;
  for (const TreeObjectPtr& year : group->children()) uids.push_back(year->uid().value_or(QString()));
  EXPECT_EQ(uids, (std::vector<QString>{"journal/2024", "journal/2023", "journal/2022"}));
}

TEST(JournalNodesTest, TheUndatedNodeComesWithUndatedDocumentsOrWithoutYears) {
  int asked = 0;
  // Builds a counting function with a fixed answer that also notes how often it was asked. The
  // answer is captured by copy because the inner function outlives this call.
  auto count = [&](int64_t answer) {
    return [&asked, answer](const Predicate&) {
      ++asked;
      return answer;
    };
  };
  TreeObjectPtr onlyOthers = journalGroup({}, inputs(1, 1, 1), count(0));
  ASSERT_EQ(onlyOthers->children().size(), 1u);
  EXPECT_EQ(onlyOthers->children()[0]->uid(), QStringLiteral("journal/others"));
  EXPECT_EQ(asked, 0);  // no year: added without counting
  // With a year present the count decides: 0 leaves the year as the last child, and 2 below puts
  // the undated node after it.
  TreeObjectPtr dated = journalGroup({dateWithYear(2024, 1, 1)}, inputs(1, 1, 1), count(0));
  EXPECT_EQ(dated->children().back()->uid(), QStringLiteral("journal/2024"));
  TreeObjectPtr withUndated = journalGroup({dateWithYear(2024, 1, 1)}, inputs(1, 1, 1), count(2));
  EXPECT_EQ(withUndated->children().back()->uid(), QStringLiteral("journal/others"));
}

TEST(JournalNodesTest, StoredPeriodsOtherThanQuartersTrimestersAndSemestersAreMonths) {
  // 2 and 12 would divide a year evenly, but they become months just like 0, 5 and -4.
  for (int stored : {0, 1, 2, 5, 12, -4}) EXPECT_EQ(journalStep(stored), 1) << stored;
  for (int stored : {3, 4, 6}) EXPECT_EQ(journalStep(stored), stored);
  // The step goes in as 5, for which there are no names. The group has to correct it itself, and
  // the twelve children show that it did.
  TreeObjectPtr group = journalGroup({dateWithYear(2024, 1, 1)}, inputs(1, 1, 5), noUndated);
  EXPECT_EQ(group->children()[0]->children().size(), 12u);
}

TEST(JournalNodesTest, UnconfirmedBadgesOnlyWhileShown) {
  JournalInputs shown = inputs(1, 1, 3);
  shown.showUnconfirmed = true;
  TreeObjectPtr on = journalGroup({dateWithYear(2024, 1, 1)}, shown, noUndated);
  EXPECT_TRUE(on->children()[0]->badgePredicate());
  EXPECT_TRUE(on->children()[0]->children()[0]->badgePredicate());
  TreeObjectPtr off = journalGroup({dateWithYear(2024, 1, 1)}, inputs(1, 1, 3), noUndated);
  EXPECT_FALSE(off->children()[0]->badgePredicate());
  EXPECT_FALSE(off->children()[0]->children()[0]->badgePredicate());
  EXPECT_TRUE(unconfirmedBadgePredicate(std::nullopt, false));
}

TEST(JournalNodesTest, UndatedDocumentsAreLiveUnbusyAndWithoutTheKey) {
  const Predicate undated = undatedDocumentsPredicate(QStringLiteral("paymentDate"));
  EXPECT_TRUE(undated.evaluate(Document(dateWithYear(2024, 1, 1))));  // a date, but no payment date
  const Predicate byDate = undatedDocumentsPredicate(QStringLiteral("date"));
  EXPECT_FALSE(byDate.evaluate(Document(dateWithYear(2024, 1, 1))));
  // The date is invalid and so reads as empty, and with the flags empty too the document counts as
  // undated.
  EXPECT_TRUE(byDate.evaluate(Document(QDateTime())));
}

}  // namespace
}  // namespace qd::testing
