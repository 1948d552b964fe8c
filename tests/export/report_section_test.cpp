/*
 * Builds the report's print section in the test process, lays it out on A4 and checks the
 * resulting pages as objects: frames, fonts, colours and texts, all measured in points. Documents
 * come from addDocuments, the column choice from visibleColumns, and render puts both into a
 * section and runs the event loop until the layout is complete. Some tests go on to write the same
 * document to a PDF and read it back, or to join attachments to it. Writing runs in the event loop
 * too, so they wait until no operation is left before they open the file.
 */
#include <gtest/gtest.h>

#include "export/report_document.h"
#include "export/printkit/print_document_view.h"
#include "export_test_support.h"
#include "print_kit_test_support.h"

namespace qd::testing {
namespace {

class ReportSectionTest : public ExportLibraryTest {
 protected:
  // The paper is pinned here because this fixture derives from ExportLibraryTest and so can't get
  // it from PinnedA4. Without it the expected frames would depend on the default paper of the
  // machine.
  void SetUp() override {
    ExportLibraryTest::SetUp();
    PrintPaper::pinDefaultPaper(QPageSize(QPageSize::A4));
  }
  void TearDown() override {
    // The pin is static state of PrintPaper and would otherwise carry over into tests that run
    // later in the same process.
    PrintPaper::pinDefaultPaper(std::nullopt);
    ExportLibraryTest::TearDown();
  }
  // Each document has 119.00 gross with 19.00 tax, so 100.00 net. The day runs through 1 to 28 and
  // starts again, so i = 27 gives 2024-03-28 and i = 28 gives 2024-03-01. The note is appended to
  // the title, which lets a test make the title cell tall.
  ExportDocuments addDocuments(int count, const QString& note = {}) {
    ExportDocuments documents;
    for (int i = 0; i < count; ++i) {
      DocumentFields fields{.uid = QStringLiteral("d%1").arg(i), .title = QStringLiteral("Doc %1").arg(i) + note,
                        .date = QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                        .gross = QStringLiteral("119.00"), .taxLines = {{19, QStringLiteral("19.00")}}};
      documents.push_back(addDocument(fields));
    }
    return documents;
  }
  // Catalogue columns, only those named visible ("title" fixed when asked).
  ValueArray visibleColumns(const QStringList& ids, bool titleFixed = false, int titleAlign = 0) {
    ValueArray columns = mergedExportColumns(exportColumnCatalogue(ExportLibrary::of(*library_)), std::nullopt);
    for (Value& entry : columns) {
      const QString id = entry["id"].toString();
      // Columns that are not named stay in the array and are marked hidden, so its length does not
      // depend on the choice.
      entry.insert("hidden", !ids.contains(id));
      if (id == "title") {
        entry.insert("fixed", titleFixed);
        entry.insert("align", titleAlign);
      }
    }
    return columns;
  }
  std::vector<PrintPage*> render(const ExportDocuments& documents, const ValueArray& columns, const ReportSettings& settings) {
    document_.setSections({makeReportSection(documents, ExportLibrary::of(*library_), columns, settings,
                                             PrintPaper::defaultPaper(), reportBaseFont())});
    PrintDocumentView* view = document_.documentView();
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    // After a timeout the pages laid out so far are still returned.
    EXPECT_TRUE(runUntil([&] { return document_.completed(); }));
    return view->pages();
  }
  // A member and not a local of render, so that tests can go on using the page pointers and write
  // the rendered document to a file.
  PrintDocument document_;
};

TEST_F(ReportSectionTest, TitleTableAndFooterSitWhereThePageMarginsPutThem) {
  const std::vector<PrintPage*> pages = render(addDocuments(90), visibleColumns({"title", "date", "amount"}),
                                               {.title = "Quartal 1", .sum = true});
  // At least two pages are needed below: pages[1] is read, and the first page must not also be the
  // one with the totals, as the number of separators differs there.
  ASSERT_GE(pages.size(), 2u);
  const PrintPage& first = *pages[0];
  ASSERT_FALSE(first.texts.empty());
  EXPECT_EQ(first.texts[0].text, "Quartal 1");
  // The width is 595 less 40 on the left and 20 on the right. The title takes y 20 to 50, so the
  // table starts at 50 on the first page and at the plain top margin of 20 on the second.
  EXPECT_EQ(first.texts[0].frame, QRectF(40, 20, 535, 30));
  EXPECT_EQ(first.texts[0].font.pointSizeF(), 16);
  EXPECT_EQ(first.rows[0].frame.y(), 50);
  EXPECT_EQ(pages[1]->rows[0].frame.y(), 20);
  for (const PrintPage* page : pages) {
    const PrintCell& footer = page->texts.back();
    EXPECT_EQ(footer.text, QStringLiteral("Page %1").arg(page->index + 1));
    // The footer ends at 832, ten points above the paper's edge at 842. Rows must end by 802,
    // which leaves ten points free above it.
    EXPECT_EQ(footer.frame, QRectF(40, 812, 535, 20));
    EXPECT_EQ(footer.alignment, 1);
    EXPECT_TRUE(page->rows[0].isHeader);
    EXPECT_TRUE(page->rows[0].cells[0].font.bold());
    for (const PrintRow& row : page->rows) {
      EXPECT_EQ(row.frame.x(), 40);
      EXPECT_EQ(row.frame.width(), 535);
      EXPECT_LE(row.frame.bottom(), 802);
    }
    if (page != pages[0]) EXPECT_EQ(page->texts.size(), 1u);  // the footer only
  }
  // Zebra from the heading's index 0: the first table row is the darker one.
  EXPECT_FALSE(first.rows[0].backgroundColor);
  EXPECT_EQ(first.rows[1].backgroundColor, QColor::fromRgbF(0.9, 0.9, 0.9));
  EXPECT_EQ(first.rows[2].backgroundColor, QColor::fromRgbF(0.98, 0.98, 0.98));
  // The totals: bold, no background, no separator; every other row has its line.
  const PrintPage& last = *pages.back();
  const PrintRow& totals = last.rows.back();
  EXPECT_TRUE(totals.values.value("summary").toBool());
  EXPECT_FALSE(totals.backgroundColor);
  ASSERT_TRUE(totals.cell("amount"));
  EXPECT_TRUE(totals.cell("amount")->font.bold());
  // One separator fewer than rows, since the totals have none; the first page has one for each
  // row, the heading included.
  EXPECT_EQ(last.frames.size(), last.rows.size() - 1);
  EXPECT_EQ(first.frames.size(), first.rows.size());
  // The line begins exactly where the row ends and is as high as it is wide, 0.2 points.
  EXPECT_EQ(first.frames[0].frame, QRectF(40, first.rows[0].frame.bottom(), 535, 0.2));
  EXPECT_EQ(first.frames[0].lineWidth, 0.2);
}

TEST_F(ReportSectionTest, WithoutTitleTheFirstPageKeepsItsMargins) {
  const std::vector<PrintPage*> pages = render(addDocuments(2), visibleColumns({"title"}), {});
  ASSERT_EQ(pages.size(), 1u);
  // With no title there is neither a title text nor the 30 points it would take, so the footer is
  // the one text left.
  EXPECT_EQ(pages[0]->margins.top, 20);
  EXPECT_EQ(pages[0]->rows[0].frame.y(), 20);
  EXPECT_EQ(pages[0]->texts.size(), 1u);
}

TEST_F(ReportSectionTest, TallRowsAreCappedAndTheLinesBelowTheCapAreLeftOut) {
  QString note;
  // The title becomes 61 lines, "Doc 0" and sixty more, which is far higher than the cap.
  for (int i = 0; i < 60; ++i) note += QStringLiteral("\nline%1").arg(i);
  ExportDocuments documents = addDocuments(1, note);
  // An ordinary second row shows where the table goes on below the capped one.
  documents.push_back(addDocuments(1).front());
  const std::vector<PrintPage*> pages = render(documents, visibleColumns({"title"}), {});
  ASSERT_EQ(pages.size(), 1u);
  // Index 0 is the heading, so the first document is at index 1.
  const PrintRow& tall = pages[0]->rows[1];
  EXPECT_EQ(tall.frame.height(), 160);
  // The row is cut to 160 but its cell keeps the full text height; the drawing has to leave out
  // what lies beyond the row.
  EXPECT_GT(tall.cells[0].frame.height(), 300);
  EXPECT_EQ(pages[0]->rows[2].frame.y(), tall.frame.y() + 160);
  // What is drawn is what a reader of the PDF finds: no line past the cap.
  const QString path = outPath("tall.pdf");
  document_.writeToFile(path);
  ASSERT_TRUE(runUntil([&] { return document_.operationCount() == 0; }));
  const std::vector<PdfPageFacts> read = readPdf(path);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(findWord(read[0], "line5"));
  EXPECT_FALSE(findWord(read[0], "line40"));
  // Positions read from the PDF are compared directly with the layout, as both count points from
  // the top of the page; one point is left for rounding.
  for (const PdfWordBox& word : read[0].words)
    if (word.text.startsWith("line")) EXPECT_LE(word.box.bottom(), tall.frame.bottom() + 1) << word.text.toStdString();
}

TEST_F(ReportSectionTest, AllColumnsHiddenGiveTenPointRowsWithTheirDecorations) {
  const std::vector<PrintPage*> pages = render(addDocuments(3), visibleColumns({}), {.title = "T"});
  ASSERT_EQ(pages.size(), 1u);
  // Three documents and the heading. No totals row is added, because sum is not set.
  ASSERT_EQ(pages[0]->rows.size(), 4u);
  for (const PrintRow& row : pages[0]->rows) {
    EXPECT_EQ(row.frame.height(), 10);
    EXPECT_TRUE(row.cells.empty());
  }
  EXPECT_TRUE(pages[0]->rows[1].backgroundColor);
  EXPECT_EQ(pages[0]->frames.size(), 4u);
  EXPECT_EQ(pages[0]->texts.size(), 2u);  // title and page number
}

TEST_F(ReportSectionTest, FixedColumnsAre70WideAndRightAlignedColumnsHaveRightAlignedHeadings) {
  const ValueArray entries = visibleColumns({"title", "date", "amount"}, true, 1);
  const std::vector<PrintPage*> pages = render(addDocuments(1), entries, {});
  const PrintPage& page = *pages[0];
  ASSERT_EQ(page.columns.size(), 3u);
  int fixed = 0;
  // Counted from the entries and not taken as one, because the catalogue may mark columns other
  // than the title as fixed.
  for (const Value& entry : entries) fixed += !isHiddenExportColumn(entry) && entry["fixed"].toBool();
  ASSERT_GE(fixed, 1);
  for (const PrintColumnPtr& column : page.columns) {
    const bool isFixed = std::any_of(entries.begin(), entries.end(), [&](const Value& entry) {
      return entry["id"].toString() == column->identifier && entry["fixed"].toBool();
    });
    // Fixed columns take 70 each and the others share the rest of 535 evenly. With one fixed
    // column of three that is (535 - 70) / 2 = 232.5. If all three were fixed the division by zero
    // would not be reached.
    EXPECT_DOUBLE_EQ(column->width, isFixed ? 70 : (535.0 - 70 * fixed) / (3 - fixed)) << column->identifier.toStdString();
  }
  EXPECT_EQ(lastColumnWithIdentifier(page.columns, "title")->textAlignment, 1);
  EXPECT_EQ(page.rows[0].cell("title")->alignment, 1);
}

TEST_F(ReportSectionTest, RowsShowUnsignedAmountsWithoutSignButTheTotalsAreSigned) {
  ExportDocuments documents = addDocuments(2);
  // The third argument puts the sign on the rows, the fourth appends the totals as one more row,
  // hence three rows for two documents.
  const QList<PrintValues> rows = reportRows(documents, ExportLibrary::of(*library_), false, true);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].value("amount").toString(), "119.00");
  EXPECT_EQ(rows[0].value("date").toString(), "3/1/24");
  // Twice 119.00 gross, 38.00 tax and 200.00 net, all negative although the rows above show no
  // sign.
  EXPECT_EQ(rows[2].value("amount").toString(), "-238.00");
  EXPECT_EQ(rows[2].value("taxNorm").toString(), "-38.00");
  EXPECT_EQ(rows[2].value("netNorm").toString(), "-200.00");
  // The totals row has no title key at all, not an empty one.
  EXPECT_FALSE(rows[2].contains("title"));
  EXPECT_EQ(reportRows(documents, ExportLibrary::of(*library_), true, false)[0].value("amount").toString(), "-119.00");
}

TEST_F(ReportSectionTest, LandscapeTakesThePapersLandscapeSize) {
  const std::vector<PrintPage*> pages = render(addDocuments(1), visibleColumns({"title"}), {.landscape = true});
  EXPECT_EQ(pages[0]->size(), QSizeF(842, 595));
}

TEST_F(ReportSectionTest, AttachmentsFollowTheReportAsStoredOrStamped) {
  ExportDocuments documents = addDocuments(1);
  DocumentFields fields{.uid = "withpdf", .title = "With PDF", .date = QStringLiteral("2024-04-01"), .gross = "10.00",
                    .pdf = makePdf({"storedA", "storedB"})};
  documents.push_back(addDocument(fields));
  render(documents, visibleColumns({"title"}), {});
  const QString report = outPath("report.pdf");
  document_.writeToFile(report);
  ASSERT_TRUE(runUntil([&] { return document_.operationCount() == 0; }));
  // Kept in a variable because the join takes a raw pointer, which must stay valid through the
  // calls below.
  std::shared_ptr<SettingsSchema> shared = library_->settingsSynced();
  // The join returns nothing on success and the error text on failure, so false means that it
  // worked.
  EXPECT_FALSE(joinReportAttachments(report, outPath("stored.pdf"), documents, false, shared.get(), QSizeF(595, 842)));
  const std::vector<PdfPageFacts> stored = readPdf(outPath("stored.pdf"));
  // One report page and the two stored pages; the document without a PDF adds nothing when
  // attachments are joined as stored.
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_TRUE(findWord(stored[0], "Report") || findWord(stored[0], "Title"));
  EXPECT_TRUE(findWord(stored[1], "storedA"));
  EXPECT_TRUE(findWord(stored[2], "storedB"));
  EXPECT_FALSE(joinReportAttachments(report, outPath("stamped.pdf"), documents, true, shared.get(), QSizeF(595, 842)));
  const std::vector<PdfPageFacts> stamped = readPdf(outPath("stamped.pdf"));
  ASSERT_EQ(stamped.size(), 4u);  // the report, a blank page for the document without PDF, two pages
  EXPECT_TRUE(findWord(stamped[3], "storedB"));
  // The report file to join doesn't exist, so an error must come back even with an empty list of
  // documents.
  const std::optional<QString> failure =
      joinReportAttachments(outPath("missing.pdf"), outPath("x.pdf"), {}, false, shared.get(), QSizeF(595, 842));
  EXPECT_TRUE(failure);
}

TEST_F(ReportSectionTest, SettingsAreStoredAndLoadedFromTheDevicesRecord) {
  std::shared_ptr<LocalSchema> local = library_->settingsLocal();
  // Sign is the one flag set to false, so a load that mixed it up with another flag or read all of
  // them as true would show.
  const ReportSettings settings{.title = "Q", .sum = true, .sign = false, .landscape = true, .attach = true,
                                .attachFormatted = true};
  settings.store(*local, visibleColumns({"title"}));
  const ReportSettings loaded = ReportSettings::load(*local);
  EXPECT_EQ(loaded.title, "Q");
  EXPECT_TRUE(loaded.sum && loaded.landscape && loaded.attach && loaded.attachFormatted);
  EXPECT_FALSE(loaded.sign);
  ASSERT_TRUE(local->qyReportColumns());
  // The stored columns include the hidden ones, so their number equals that of a list in which
  // nothing is visible.
  EXPECT_EQ(local->qyReportColumns()->size(), visibleColumns({}).size());
}

}  // namespace
}  // namespace qd::testing
