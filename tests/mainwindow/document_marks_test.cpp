// The marks of a document row and the table variant's state image, over the edge cases of
// the cell: positions with and without the star, the unpaid rules, duplicates in the recent
// imports, and the ages of the unpaid list.

#include "window/list/document_marks.h"
#include "window/sidebar/tree_object.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

// The ages in the cases count back from this fixed day, which is handed in as today, so no result
// depends on the machine's clock.
const QDate kToday(2024, 6, 30);

// The rows of the table fill this struct by position, so a field added or moved here shifts the
// values in each of them. The name becomes part of the test's name, so it must be unique and free
// of spaces.
struct MarkCase {
  const char* name;
  MarkValues values;
  QString list;
  bool showPayment;
  // expected: shown-and-position of each mark (0: hidden), the images, the day count
  int star, attention, unpaid;
  QString attentionImage, unpaidImage;
  std::optional<int> dueDays;
};

// The date lies three days back, yet the rows made from this for the full list expect no day
// count. A count is expected in the unpaid list alone.
MarkValues booking(bool star, std::optional<bool> confirmed, bool paid) {
  return MarkValues{.star = star, .confirmed = confirmed, .hasPaymentDate = paid, .date = kToday.addDays(-3)};
}

// The star is set by default so that the unpaid-list rows also prove that a starred document shows
// no star there. No payment date is set, which leaves the document unpaid.
MarkValues aged(int days, bool star = true) {
  return MarkValues{.star = star, .confirmed = true, .date = kToday.addDays(-days)};
}

const QString kAll = tree_uid::kAll;

class CellMarksTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(CellMarksTest, ShowsTheMarksAtTheirPlaces) {
  const MarkCase& c = GetParam();
  const CellMarks marks = marksFor(c.values, c.list, c.showPayment, kToday);
  // Folds visibility and position into one number, so 0 in the table means hidden and a shown mark
  // must have a position other than 0.
  const auto place = [](const Mark& mark) { return mark.shown ? mark.y : 0; };
  EXPECT_EQ(place(marks.star), c.star);
  EXPECT_EQ(place(marks.attention), c.attention);
  EXPECT_EQ(place(marks.unpaid), c.unpaid);
  // The image is compared only for a shown mark, so the empty names in the other rows are
  // placeholders and not expectations.
  if (marks.attention.shown) EXPECT_EQ(marks.attention.image, c.attentionImage);
  if (marks.unpaid.shown) EXPECT_EQ(marks.unpaid.image, c.unpaidImage);
  EXPECT_EQ(marks.dueDays, c.dueDays);
}

// A star or attention mark alone sits at 20, while a star with a second mark puts them at 10 and
// 31. The unpaid list keeps its mark at 31 with no star above it, and shows it although
// showPayment is false. Ages 0 and 1 give no day count and 2 is the first that does. The image
// turns orange at 11 days and red at 15, and the rows for 10, 11, 14 and 15 hold both sides of
// each limit.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, CellMarksTest,
    ::testing::Values(
        MarkCase{"StarredUnconfirmed", booking(true, false, false), kAll, true, 10, 31, 0, "ListUnconfirmed", "", {}},
        MarkCase{"UnsetConfirmedCountsAsUnconfirmed", booking(false, std::nullopt, true), kAll, true, 0, 20, 0,
                 "ListUnconfirmed", "", {}},
        MarkCase{"StarredConfirmedUnpaid", booking(true, true, false), kAll, true, 10, 0, 31, "", "ListUnpaid", {}},
        MarkCase{"StarredPaid", booking(true, true, true), kAll, true, 20, 0, 0, "", "", {}},
        MarkCase{"UnconfirmedUnpaidShowsOnlyAttention", booking(false, false, false), kAll, true, 0, 20, 0,
                 "ListUnconfirmed", "", {}},
        MarkCase{"PlainDocumentNeverUnpaid",
                 MarkValues{.confirmed = true, .hasDoctype = true, .date = kToday}, kAll, true, 0, 0, 0, "", "", {}},
        MarkCase{"PaymentsOffNoUnpaid", booking(false, true, false), kAll, false, 0, 0, 0, "", "", {}},
        MarkCase{"DuplicateInRecent", MarkValues{.confirmed = true, .statusCode = 333, .hasPaymentDate = true},
                 tree_uid::kRecent, true, 0, 20, 0, "ListDuplicate", "", {}},
        MarkCase{"DuplicateElsewhereNoMark", MarkValues{.confirmed = true, .statusCode = 333, .hasPaymentDate = true},
                 kAll, true, 0, 0, 0, "", "", {}},
        MarkCase{"NotPaidAge0", aged(0), tree_uid::kNotPaid, false, 0, 0, 31, "", "ListUnpaid", {}},
        MarkCase{"NotPaidAge1", aged(1), tree_uid::kNotPaid, false, 0, 0, 31, "", "ListUnpaid", {}},
        MarkCase{"NotPaidAge2", aged(2), tree_uid::kNotPaid, false, 0, 0, 31, "", "ListUnpaid", 2},
        MarkCase{"NotPaidAge10", aged(10), tree_uid::kNotPaid, false, 0, 0, 31, "", "ListUnpaid", 10},
        MarkCase{"NotPaidAge11", aged(11), tree_uid::kNotPaid, false, 0, 0, 31, "", "ListUnpaidOrange", 11},
        MarkCase{"NotPaidAge14", aged(14), tree_uid::kNotPaid, false, 0, 0, 31, "", "ListUnpaidOrange", 14},
        MarkCase{"NotPaidAge15", aged(15), tree_uid::kNotPaid, false, 0, 0, 31, "", "ListUnpaidRed", 15},
        MarkCase{"NotPaidHidesStarAndAttention", MarkValues{.star = true, .confirmed = false, .date = kToday},
                 tree_uid::kNotPaid, false, 0, 0, 31, "", "ListUnpaid", {}}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

// Only the difference between the two insets is checked, so the inset for the home currency may
// change without breaking this. The values start with the default currency set, and one field is
// flipped between the calls.
TEST(CellMarks, AForeignCurrencyNarrowsTheProviderLineByOneHundred) {
  MarkValues values = booking(false, true, true);
  const int home = marksFor(values, tree_uid::kAll, true, kToday).providerWidthInset;
  values.defaultCurrency = false;
  EXPECT_EQ(marksFor(values, tree_uid::kAll, true, kToday).providerWidthInset - home, 100);
}

TEST(ConfirmedImage, FollowsTheListAndTheSettings) {
  // Both flags are off in these three calls and the unpaid list still gives an image. The age
  // alone picks it: 1 day is plain, 12 falls in the orange range of 11 to 14, and 20 is past the
  // red limit of 15.
  EXPECT_EQ(confirmedImageFor(aged(1), tree_uid::kNotPaid, false, false, kToday), "ListUnpaid");
  EXPECT_EQ(confirmedImageFor(aged(12), tree_uid::kNotPaid, false, false, kToday), "ListUnpaidOrange");
  EXPECT_EQ(confirmedImageFor(aged(20), tree_uid::kNotPaid, false, false, kToday), "ListUnpaidRed");
  const MarkValues duplicate{.confirmed = true, .statusCode = 333, .hasPaymentDate = true};
  EXPECT_EQ(confirmedImageFor(duplicate, tree_uid::kRecent, true, true, kToday), "ListDuplicate");
  EXPECT_EQ(confirmedImageFor(duplicate, tree_uid::kAll, true, true, kToday), std::nullopt);
  EXPECT_EQ(confirmedImageFor(booking(false, std::nullopt, true), tree_uid::kAll, true, true, kToday), "ListUnconfirmed");
  EXPECT_EQ(confirmedImageFor(booking(false, true, false), tree_uid::kAll, true, true, kToday), "ListUnpaid");
  // Outside the unpaid list both flags must be on for the unpaid image. This call and the next
  // turn off one each, and either is enough to leave no image.
  EXPECT_EQ(confirmedImageFor(booking(false, true, false), tree_uid::kAll, false, true, kToday), std::nullopt);
  EXPECT_EQ(confirmedImageFor(booking(false, true, false), tree_uid::kAll, true, false, kToday), std::nullopt);
}

}  // namespace
}  // namespace qd
