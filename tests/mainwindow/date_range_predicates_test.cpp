/*
 * Checks the half-open date ranges used as filters: the first instant of a period is in, the first
 * instant after it is out. Table rows go through expectRange, which evaluates a predicate on four
 * Dates objects placed around the two bounds.
 */
#include <gtest/gtest.h>

#include "platform/kit/dates.h"
#include "window/sidebar/date_range_predicates.h"

namespace qd::testing {
namespace {

// A document with just the two dates the ranges look at.
class Dates : public KeyValueSource {
 public:
  Dates(QDateTime date, QDateTime paymentDate = {}) : date_(date), paymentDate_(paymentDate) {}
  Value valueForKeyPath(const QString& key) const override {
    // An invalid date comes out as an empty Value, which is how a document without a payment date
    // is represented.
    const QDateTime& chosen = key == QLatin1String("date") ? date_ : paymentDate_;
    return chosen.isValid() ? Value(chosen) : Value();
  }

 private:
  QDateTime date_, paymentDate_;
};

// First and last instant of a range: in it; the instant before and the end: outside.
void expectRange(const Predicate& predicate, const QDateTime& start, const QDateTime& end) {
  SCOPED_TRACE(predicate.description().toStdString());
  EXPECT_TRUE(predicate.evaluate(Dates(start)));
  EXPECT_TRUE(predicate.evaluate(Dates(end.addMSecs(-1))));
  EXPECT_FALSE(predicate.evaluate(Dates(start.addMSecs(-1))));
  EXPECT_FALSE(predicate.evaluate(Dates(end)));
}

TEST(DateRangePredicatesTest, MonthRanges) {
  // A month count below one acts as one, so 0 and -3 both give May alone. Three months from
  // November end on 1 February of the next year.
  struct Case {
    int year, month, months;
    QDateTime start, end;
  } cases[] = {
      {2024, 12, 1, dateWithYear(2024, 12, 1), dateWithYear(2025, 1, 1)},
      {2024, 5, 0, dateWithYear(2024, 5, 1), dateWithYear(2024, 6, 1)},
      {2024, 5, -3, dateWithYear(2024, 5, 1), dateWithYear(2024, 6, 1)},
      {2024, 11, 3, dateWithYear(2024, 11, 1), dateWithYear(2025, 2, 1)},
  };
  for (const Case& c : cases) expectRange(predicateWithYearAndMonth(c.year, c.month, c.months, false), c.start, c.end);
  expectRange(predicateWithYear(2023, false), dateWithYear(2023, 1, 1), dateWithYear(2024, 1, 1));
}

TEST(DateRangePredicatesTest, TheStepThatHoldsADate) {
  const QDateTime may = dateWithYear(2024, 5, 17);
  // Steps are counted from January, not from the date: with step 3, May falls into April to June.
  // Step 0 acts as 1.
  struct Case {
    int step;
    QDateTime start, end;
  } cases[] = {
      {3, dateWithYear(2024, 4, 1), dateWithYear(2024, 7, 1)},
      {1, dateWithYear(2024, 5, 1), dateWithYear(2024, 6, 1)},
      {12, dateWithYear(2024, 1, 1), dateWithYear(2025, 1, 1)},
      {0, dateWithYear(2024, 5, 1), dateWithYear(2024, 6, 1)},
  };
  for (const Case& c : cases) expectRange(predicateForDate(may, c.step, false), c.start, c.end);
}

TEST(DateRangePredicatesTest, WithThePaymentDateADocumentWithoutOneMatchesNoRange) {
  // The last argument picks the payment date, so a date inside May 2024 does not help the first
  // document.
  const Predicate range = predicateWithYearAndMonth(2024, 5, true);
  EXPECT_FALSE(range.evaluate(Dates(dateWithYear(2024, 5, 3))));
  EXPECT_TRUE(range.evaluate(Dates(dateWithYear(2023, 1, 3), dateWithYear(2024, 5, 3))));
}

}  // namespace
}  // namespace qd::testing
