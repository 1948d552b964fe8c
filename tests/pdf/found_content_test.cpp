/*
 * Pins the JSON form of the found-content records in both directions. text() and toData() write a
 * record, from() reads one back as an optional, and comparing whole records closes the round trip.
 * The compact form is compared character by character, the pretty one by the order of its keys.
 * Input that does not fit gives no record, and a value JSON cannot hold gives no data; both leave
 * a warning in the log. The last tests turn boxes into rectangles and back.
 */
#include "pdf/found_content.h"

#include "test_pdfs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qd {
namespace {

QString compact(const SmartFoundPage& page) { return page.text(false); }

TEST(FoundContent, RecordWithEveryFieldAbsentWritesAsEmptyObjectAndReadsBack) {
  EXPECT_EQ(SmartFoundPage().text(), "{}");
  EXPECT_EQ(SmartFoundDocument().text(true), "{}");
  // from() answers an optional, and an empty optional never equals a record, so a failed read
  // cannot pass here as an empty record.
  EXPECT_EQ(SmartFoundPage::from("{}"), SmartFoundPage());
  EXPECT_EQ(SmartFoundDocument::from("{}"), SmartFoundDocument());
}

TEST(FoundContent, CompactFormKeepsDeclaredOrder) {
  SmartFoundPage page;
  // Height comes first in this record, the reverse of QSizeF: 842 is written as h and 595 as w.
  page.size = SmartFoundSize{842, 595};
  SmartFoundItem item = SmartFoundItem::make("Total", SmartFoundBox{56, 70, 40, 11});
  item.cf = 0.5;
  page.items = {item};
  EXPECT_EQ(compact(page),
            R"({"size":{"h":842,"w":595},"items":[{"box":{"x":56,"y":70,"w":40,"h":11},"text":"Total","cf":0.5}]})");
}

TEST(FoundContent, EmptyListIsWrittenAbsentListIsNot) {
  SmartFoundPage page;
  // emplace() makes a list that is present but has no elements, which is a different state from no
  // list. A writer that tested for elements instead of presence would drop the key here.
  page.items.emplace();
  EXPECT_EQ(compact(page), R"({"items":[]})");
  page.items.reset();
  page.dpi = 300;
  EXPECT_EQ(compact(page), R"({"dpi":300})");
}

TEST(FoundContent, PrettyFormSortsKeysAndLeavesSlashes) {
  SmartFoundPage page;
  page.items = {SmartFoundItem::make("12/2024", SmartFoundBox{1, 2, 3, 4})};
  page.size = SmartFoundSize{842, 595};
  QString pretty = page.text(true);
  // Sorted: items before size, and in a box h, w, x, y.
  EXPECT_LT(pretty.indexOf("\"items\""), pretty.indexOf("\"size\""));
  // indexOf() gives -1 for a missing key, so h >= 0 together with the rising order proves that all
  // four were found. The searched values are the box's: the size's h is 842 and does not match "h"
  // : 4.
  qsizetype h = pretty.indexOf("\"h\" : 4"), w = pretty.indexOf("\"w\" : 3"), x = pretty.indexOf("\"x\" : 1"),
            y = pretty.indexOf("\"y\" : 2");
  EXPECT_TRUE(h >= 0 && h < w && w < x && x < y) << pretty.toStdString();
  EXPECT_TRUE(pretty.contains("\"12/2024\""));
  EXPECT_TRUE(pretty.contains('\n'));
  // The compact form escapes the slash and the pretty form does not, so the two differ in more
  // than order and white space.
  EXPECT_TRUE(compact(page).contains(R"("12\/2024")"));
  EXPECT_EQ(SmartFoundPage::from(pretty.toUtf8()), page);
}

TEST(FoundContent, TextsAreEscapedAsTheEncoderDoes) {
  SmartFoundPage page;
  // The literal is split after \x01 because a hex escape takes in all hex digits that follow:
  // joined to the f it would be the single character \x1f. The empty box is present, so it is
  // written as {}.
  page.items = {SmartFoundItem::make(QString::fromUtf8("a\"b\\c\nd\te\x01" "f\xc3\xbc\xe2\x82\xac"), SmartFoundBox{})};
  // Raw UTF-8 beyond ASCII, \u00XX for control characters without a short form.
  QString expected = QString::fromUtf8(R"({"items":[{"box":{},"text":"a\"b\\c\nd\te\u0001f)"
                                       "\xc3\xbc\xe2\x82\xac" R"("}]})");
  EXPECT_EQ(compact(page), expected);
  EXPECT_EQ(SmartFoundPage::from(page.toData().value()), page);
}

TEST(FoundContent, NullReadsAsAbsentAndUnknownKeysAreSkipped) {
  std::optional<SmartFoundPage> page =
      SmartFoundPage::from(R"({"size":null,"dpi":72,"colour":"red","items":[{"text":"x","box":null,"zz":[1]}]})");
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->size);
  EXPECT_EQ(page->dpi, 72);
  // Asserted, not just expected, since at(0) below throws on an empty list.
  ASSERT_EQ(page->items->size(), 1u);
  EXPECT_EQ(page->items->at(0).text, "x");
  EXPECT_FALSE(page->items->at(0).box);
}

TEST(FoundContent, SizeReadsHeightAndWidthIndependently) {
  std::optional<SmartFoundPage> page = SmartFoundPage::from(R"({"size":{"w":10}})");
  ASSERT_TRUE(page && page->size);
  EXPECT_EQ(page->size->w, 10);
  EXPECT_FALSE(page->size->h);
  // The joined size needs both values, so a width of 10 alone gives none, although the record
  // itself was read.
  EXPECT_FALSE(page->size->size());
}

TEST(FoundContent, MalformedOrMistypedJsonReadsAsNoneWithAWarning) {
  const char* cases[] = {
      "",                                      // no JSON at all
      "not json",                              //
      "[]",                                    // top level is no object
      R"({"dpi":"300"})",                      // text where a number belongs
      R"({"fonts":[{"bold":1}]})",             // number where a flag belongs
      R"({"items":{"text":"x"}})",             // object where a list belongs
      R"({"items":[{"text":"ok"},{"text":5}]})",  // one bad element fails the whole read
      R"({"size":[1,2]})",                     // list where a record belongs
  };
  for (const char* json : cases) {
    // A new capture for each case, so that the warning of an earlier case cannot satisfy the check
    // of a later one.
    test::LogCapture log;
    EXPECT_FALSE(SmartFoundPage::from(json)) << json;
    EXPECT_TRUE(log.contains(kLogWarning, "Thrown error: ")) << json;
  }
}

TEST(FoundContent, NumberThatIsNotFiniteFailsTheWrite) {
  // JSON has no notation for infinity or NaN, so one such value deep inside an item fails the
  // write of the whole page.
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    SmartFoundPage page;
    page.items = {SmartFoundItem::make("x", SmartFoundBox{1, bad, 3, 4})};
    test::LogCapture log;
    EXPECT_FALSE(page.toData());
    // text() answers "{}" on failure, the same as for an empty record; toData() is what tells the
    // two apart.
    EXPECT_EQ(page.text(), "{}");
    EXPECT_TRUE(log.contains(kLogWarning, "Thrown error: "));
  }
}

TEST(FoundContent, DocumentWithEveryFieldRoundTrips) {
  // The flags alternate, so two neighbours mixed up in just one direction would break the
  // equality.
  SmartFoundFont font{"DejaVuSans", 12.5, true, false, true, false, true, false};
  // These numbers need many digits or an exponent, and 1e20 lies beyond the 64-bit integers. The
  // comparison is exact, so the written text must carry full double precision.
  SmartFoundItem item = SmartFoundItem::make("Gesamt 1.234,56 €", SmartFoundBox{0.1, 1e-7, 1e20, -3});
  item.font = font;
  item.bl = 2;
  item.cf = 0.25;
  SmartFoundPage page{SmartFoundSize{842, 595}, std::vector{item}, std::vector{font}, 144};
  SmartFoundDocument document{"Ann", "", "pdf", std::vector{page, SmartFoundPage{}}};
  for (bool pretty : {false, true}) {
    EXPECT_EQ(SmartFoundDocument::from(document.toData(pretty).value()), document) << pretty;
  }
  SmartFoundExtraction extraction{std::vector{SmartFoundFeature{SmartFoundBox{1, 2, 3, 4}, 0.9, "12,50", "amount"}},
                                  "Total 12,50"};
  EXPECT_EQ(SmartFoundExtraction::from(extraction.toData().value()), extraction);
  EXPECT_EQ(QString::fromUtf8(extraction.toData().value()),
            R"({"features":[{"box":{"x":1,"y":2,"w":3,"h":4},"score":0.9,"string":"12,50","type":"amount"}],)"
            R"("text":"Total 12,50"})");
}

TEST(FoundBox, RectNeedsAllFourValues) {
  EXPECT_EQ(SmartFoundBox({1, 2, 3, 4}).rect(), QRectF(1, 2, 3, 4));
  EXPECT_FALSE(SmartFoundBox({1, 2, 3, std::nullopt}).rect());
}

TEST(FoundBox, FlippingTurnsTheVerticalAxisAgainstTheHeight) {
  // The flipped y is height - y - h, here 842 - 760 - 12 = 70; x, width and height stay. Without
  // flipping the height is not used, and flipping without a height counts it as 0: 0 - 10 - 12 =
  // -22.
  EXPECT_EQ(SmartFoundBox::fromRect(QRectF(56, 760, 40, 12), true, 842), SmartFoundBox({56, 70, 40, 12}));
  EXPECT_EQ(SmartFoundBox::fromRect(QRectF(56, 760, 40, 12), false, 842), SmartFoundBox({56, 760, 40, 12}));
  EXPECT_EQ(SmartFoundBox::fromRect(QRectF(5, 10, 40, 12), true, std::nullopt), SmartFoundBox({5, -22, 40, 12}));
}

}  // namespace
}  // namespace qd
