/*
 * Checks the values that go into a layout, mostly without rendering anything: rows built from
 * arrays, paper sizes, margins and their units, columns, and the default font. The tests
 * concentrate on what is normalised, copied or shared when a value is assigned, because later
 * layout depends on it. The printer test accepts whatever papers the machine offers, so it checks
 * rules and not particular sizes.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "export/printkit/print_document.h"
#include "export/printkit/print_layout.h"
#include "print_kit_test_support.h"

namespace qd::testing {
namespace {

using PrintKitModel = PinnedA4;

TEST_F(PrintKitModel, ValuesDictionaryBecomesRowsOfTheLongestArray) {
  PrintDocumentSection section;
  // The longest array, "a", sets the number of rows. The shorter "b" is simply absent from rows 1
  // and 2, not filled with nulls, and "c" is left out because it is not an array.
  section.setValuesDictionary({{"a", QVariantList{1, 2, 3}}, {"b", QVariantList{"x"}}, {"c", "text"}});
  ASSERT_EQ(section.values.size(), 3);
  EXPECT_EQ(section.values[0], (PrintValues{{"a", 1}, {"b", "x"}}));
  EXPECT_EQ(section.values[1], (PrintValues{{"a", 2}}));
  EXPECT_EQ(section.values[2], (PrintValues{{"a", 3}}));
  section.setValuesDictionary({{"c", "text"}});
  // The second call replaces the earlier rows. With no array in it, there is nothing to count rows
  // by.
  EXPECT_TRUE(section.values.isEmpty());
}

TEST_F(PrintKitModel, SubArrayFromIndex) {
  const QList<int> list{1, 2, 3};
  EXPECT_EQ(subArrayFromIndex(list, 0), list);
  EXPECT_EQ(subArrayFromIndex(list, 2), QList<int>{3});
  EXPECT_TRUE(subArrayFromIndex(list, 3).isEmpty());
  // An index past the end gives an empty list, the same as an index equal to the size.
  EXPECT_TRUE(subArrayFromIndex(list, 7).isEmpty());
}

TEST_F(PrintKitModel, PaperKeepsPortraitAndLandscapeWhicheverWayItIsGiven) {
  // The shorter side becomes the portrait width whichever way round the size comes in.
  for (const QSizeF& given : {QSizeF(842, 595), QSizeF(595, 842)}) {
    PrintPaper paper;
    paper.setSize(given);
    EXPECT_EQ(paper.size(), QSizeF(595, 842));
    EXPECT_EQ(paper.landscapeSize(), QSizeF(842, 595));
  }
  PrintPaper square;
  square.setSize(QSizeF(500, 500));
  EXPECT_EQ(square.size(), square.landscapeSize());
  const PrintPaper a4 = PrintPaper::defaultPaper();
  EXPECT_EQ(a4.name, "A4");
  EXPECT_EQ(a4.size(), QSizeF(595, 842));
  EXPECT_EQ(PrintDocumentSection().pageSize, QSizeF(595, 842));
}

TEST_F(PrintKitModel, MarginsFromMillimetresAndInchesAndInTheirArgumentOrder) {
  EXPECT_DOUBLE_EQ(PrintMargins::inMillimeters(25.4).left, 72);
  EXPECT_DOUBLE_EQ(PrintMargins::inMillimeters(25.4).bottom, 72);
  EXPECT_DOUBLE_EQ(PrintMargins::inInches(1).top, 72);
  // The arguments run clockwise from the top, but the fields are stored in another order, so 1, 2,
  // 3, 4 ends up as 4, 1, 3, 2. Building PrintMargins from a brace list therefore needs the field
  // order.
  EXPECT_EQ(PrintMargins::withTopRightBottomLeft(1, 2, 3, 4), (PrintMargins{4, 1, 3, 2}));
  EXPECT_DOUBLE_EQ(PrintMargins::inMillimetersWithTopRightBottomLeft(0, 0, 0, 25.4).left, 72);
  EXPECT_DOUBLE_EQ(PrintMargins::inInchesWithTopRightBottomLeft(0, 2, 0, 0).right, 144);
}

TEST_F(PrintKitModel, ColumnCopyStartsAtZeroAndSharesTheMargins) {
  PrintColumnPtr column = PrintColumn::make("a", 30, std::make_shared<PrintMargins>(PrintMargins::all(3)));
  column->x = 40;
  column->textAlignment = 1;
  const PrintColumnPtr copy = column->copy();
  EXPECT_EQ(copy->x, 0);
  EXPECT_EQ(copy->width, 30);
  EXPECT_EQ(copy->textAlignment, 1);
  // The pointer itself is shared, so a change made to the margins through one column shows in the
  // other.
  EXPECT_EQ(copy->margins.get(), column->margins.get());
  // Compares the last 23 characters, exactly the length of the expected text, and leaves open what
  // stands before them.
  EXPECT_EQ(column->description().right(23).toStdString(), "x:40.000000 w:30.000000");
}

TEST_F(PrintKitModel, ColumnsTakeTheSectionsColumnMarginsWhenAssigned) {
  PrintDocumentSection section;
  const PrintColumnPtr early = PrintColumn::make("a");
  const PrintColumnPtr own = PrintColumn::make("b", 0, std::make_shared<PrintMargins>(PrintMargins::all(7)));
  // At this point "early" receives the section's initial margins of 2. It then has margins of its
  // own, so assigning it again after the change to 5 does not alter it.
  section.setColumns({early, own});
  section.setColumnMargins(PrintMargins::all(5));
  const PrintColumnPtr late = PrintColumn::make("c");
  section.setColumns({early, own, late});
  EXPECT_EQ(*early->margins, PrintMargins::all(2));
  EXPECT_EQ(*own->margins, PrintMargins::all(7));
  EXPECT_EQ(*late->margins, PrintMargins::all(5));
  // Each call hands out a separate object. Both temporaries live until the comparison is done, so
  // their addresses cannot coincide by reuse.
  EXPECT_NE(section.columnMargins().get(), section.columnMargins().get());
}

TEST_F(PrintKitModel, NoTransformerKeepsThePreviousOne) {
  PrintColumnPtr column = PrintColumn::make("a");
  column->setValueTransformer([](const QVariant& value) { return QVariant(value.toString() + "!"); });
  column->setValueTransformer(nullptr);
  // Stops here if the transformer was cleared, before the next line would call an empty one.
  ASSERT_TRUE(column->valueTransformer());
  EXPECT_EQ(column->valueTransformer()(QVariant("x")).toString(), "x!");
}

TEST_F(PrintKitModel, TheDefaultFontIsLiberationSansAtEightPoints) {
  PrintDocument document;
  // QFontInfo reports the font actually matched on the system, so this also needs Liberation Sans
  // to be available to Qt.
  const QFontInfo info(document.font);
  EXPECT_EQ(info.family(), "Liberation Sans");
  EXPECT_DOUBLE_EQ(document.font.pointSizeF(), 8);
}

TEST_F(PrintKitModel, PrinterPapersAreMapsOrNothingButNeverThrow) {
  const PrintPaper::PaperList list = PrintPaper::paperSizesAndNamesForPrinter("no such printer here");
  // An unknown printer yields neither papers nor an error.
  EXPECT_FALSE(list.papers);
  EXPECT_FALSE(list.error);
  // Machines without a printer may have no list at all, so the width rule is checked only where
  // there is one.
  const PrintPaper::PaperList all = PrintPaper::papers();
  if (all.papers)
    for (const auto& [name, paper] : *all.papers) EXPECT_LE(paper.size().width(), paper.size().height()) << name.toStdString();
}

}  // namespace
}  // namespace qd::testing
