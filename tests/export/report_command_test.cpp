/*
 * Runs the quilldesk program as a separate command and checks its exit status, its printed text
 * and the PDF it leaves behind. The import command first fills a library with generated documents,
 * then the report command turns them into a file whose pages, words and fonts are read back. The
 * two tests that inspect pages call importDocuments before anything else, since the report is made
 * from what the import stored. The test for mistakes needs no documents, because each of its calls
 * is expected to end at the arguments.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "export_test_support.h"

namespace qd::testing {
namespace {

// The report from the shell, read back with poppler and pdffonts.
class ReportCommandRun : public ProgramRun {
 protected:
  // 90 documents dated through the quarter, the first two with a stored PDF of 2 and 1 pages.
  void importDocuments() {
    QString documents = "[";
    // The row number sets both title and date, so date order and title order agree: i = 0 is Row00
    // on 2024-01-01 and i = 89 is Row89 on 2024-03-30.
    for (int i = 0; i < 90; ++i) {
      QString asset;
      if (i < 2) {
        QStringList texts{QStringLiteral("stored%1a").arg(i)};
        if (i == 0) texts << "stored0b";
        const QString pdf = writeFile(path(QStringLiteral("doc%1.pdf").arg(i)), makePdf(texts));
        asset = QStringLiteral(R"(,"asset":{"url":"%1","uti":"com.adobe.pdf"})").arg(QUrl::fromLocalFile(pdf).toString());
      }
      // QString::arg fills the lowest-numbered marker still present, so the fourth call fills %5
      // although there is no %4. The asset goes in last, so a percent sign in its file URL can't
      // be taken for a marker by a later call.
      documents += QStringLiteral(R"(%1{"title":"Row%2","date":"%3T10:00:00.000Z","category":"Office",)"
                                  R"("amountsOriginal":{"currency":"EUR","gross":"119.00","tax":"19.00",)"
                                  R"("taxDetails":[{"percent":"19","value":"19.00"}]}%5})")
                       .arg(i ? "," : "")
                       .arg(i, 2, 10, QLatin1Char('0'))
                       .arg(QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate))
                       .arg(asset);
    }
    documents += "]";
    const ToolRun imported = quilldesk({"import", "--type", "json", documents});
    // ASSERT needs a function that returns void, and it leaves this helper only; the calling test
    // goes on with its next line.
    ASSERT_EQ(imported.status, 0) << imported.out.toStdString();
    // Only the title visible besides the amounts, so rows read as "RowNN".
    writeFile(path("columns.json"),
              R"([{"id":"title","title":"Title","hidden":false},{"id":"amount","title":"Amount","hidden":false},)"
              R"({"id":"date","hidden":true},{"id":"contact","hidden":true},{"id":"category","hidden":true},)"
              R"({"id":"tags","hidden":true},{"id":"note","hidden":true},{"id":"taxNorm","hidden":true},)"
              R"({"id":"netNorm","hidden":true}])");
  }
};

TEST_F(ReportCommandRun, WritesTheReportOfNinetyDocumentsPageByPage) {
  importDocuments();
  const ToolRun run = quilldesk({"report", "--title", "Quartal 1", "--sum", "--paper", "A4", "--columns",
                                 path("columns.json"), "--out", path("r.pdf")});
  ASSERT_EQ(run.status, 0) << run.out.toStdString();
  const std::vector<PdfPageFacts> pages = readPdf(path("r.pdf"));
  ASSERT_GE(pages.size(), 2u);
  // Counts on across the pages, so a row that is lost, repeated or out of order at a page break
  // fails at the first wrong title.
  int expected = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    const PdfPageFacts& page = pages[p];
    EXPECT_EQ(page.size, QSizeF(595, 842));
    const std::optional<PdfWordBox> title = findWord(page, "Quartal");
    EXPECT_EQ(title.has_value(), p == 0);
    // The section places the title between y 20 and 50; the lower bound leaves one point for
    // rounding.
    if (title) {
      EXPECT_GE(title->box.top(), 19);
      EXPECT_LE(title->box.bottom(), 50);
    }
    EXPECT_TRUE(findWord(page, "Title")) << p;
    const std::optional<PdfWordBox> label = findWord(page, "Page");
    std::optional<PdfWordBox> number;
    // The word "1" also stands in the title "Quartal 1" on the first page, so a match counts as
    // the page number only when it lies below y 800.
    for (const PdfWordBox& word : page.words)
      if (word.text == QString::number(p + 1) && word.box.top() > 800) number = word;
    ASSERT_TRUE(label && number) << p;
    // The footer is right aligned and ends at 575, which is its left edge 40 plus its width 535.
    EXPECT_NEAR(number->box.right(), 575, 0.5);
    EXPECT_GE(label->box.top(), 811);
    EXPECT_LE(label->box.bottom(), 832);
    for (const PdfWordBox& word : page.words)
      if (word.text.startsWith("Row")) EXPECT_EQ(word.text, QStringLiteral("Row%1").arg(expected++, 2, 10, QLatin1Char('0')));
  }
  EXPECT_EQ(expected, 90);
  // The totals come last, below every row.
  const PdfPageFacts& last = pages.back();
  double lowestRow = 0;
  std::optional<PdfWordBox> total;
  // The amounts in the rows end in ".00" too, so each match replaces the one before and the last
  // one stays. The 800 limit keeps the footer out. Without a totals line this would be a row's own
  // amount, which does not lie clearly below the lowest row.
  for (const PdfWordBox& word : last.words) {
    if (word.text.startsWith("Row")) lowestRow = std::max(lowestRow, word.box.top());
    if (word.text.endsWith(".00") && word.box.top() < 800) total = word;
  }
  ASSERT_TRUE(total);
  EXPECT_GT(total->box.top(), lowestRow);
  const ToolRun fonts = runTool("pdffonts", {path("r.pdf")});
  EXPECT_TRUE(fonts.out.contains("LiberationSans-Bold")) << fonts.out.toStdString();
  // The "yes" that follows the encoding is the column in which pdffonts tells that the font is
  // embedded.
  EXPECT_TRUE(fonts.out.contains(QRegularExpression("LiberationSans +CID TrueType +Identity-H +yes")));
}

TEST_F(ReportCommandRun, LandscapeStoredAttachmentsAndFailures) {
  importDocuments();
  const ToolRun landscape = quilldesk({"report", "--landscape", "--paper", "A4", "--out", path("l.pdf")});
  ASSERT_EQ(landscape.status, 0) << landscape.out.toStdString();
  const std::vector<PdfPageFacts> turned = readPdf(path("l.pdf"));
  ASSERT_FALSE(turned.empty());
  // A4 turned on its side: width and height change places.
  EXPECT_EQ(turned[0].size, QSizeF(842, 595));

  // Imported PDFs are stored in the library: exactly their pages follow the report.
  const ToolRun plain = quilldesk({"report", "--paper", "A4", "--out", path("plain.pdf")});
  ASSERT_EQ(plain.status, 0) << plain.out.toStdString();
  // The page count of the report alone is measured, not written down, so the check below holds
  // however many pages the rows take. It is taken before the scan adds its own row, and so relies
  // on that row not opening a new page.
  const size_t reportPages = readPdf(path("plain.pdf")).size();
  const QString scan = writeFile(path("scan.pdf"), makePdf({"scanpageone", "scanpagetwo"}));
  const ToolRun importedPdf = quilldesk({"import", "--type", "path", scan});
  ASSERT_EQ(importedPdf.status, 0) << importedPdf.out.toStdString();
  const ToolRun stored = quilldesk({"report", "--attach", "stored", "--paper", "A4", "--out", path("a.pdf")});
  ASSERT_EQ(stored.status, 0) << stored.out.toStdString();
  const std::vector<PdfPageFacts> attached = readPdf(path("a.pdf"));
  // Just the two pages of the scan are allowed for, so the assets that the JSON import named by
  // URL are expected to add none.
  ASSERT_EQ(attached.size(), reportPages + 2);
  EXPECT_TRUE(findWord(attached[attached.size() - 2], "scanpageone"));
  EXPECT_TRUE(findWord(attached.back(), "scanpagetwo"));

  // Status 1 stands for a run that fails on its values, such as a folder that doesn't exist or an
  // unknown paper name; status 2 stands for a wrong call, such as an unknown --attach value or no
  // --out.
  const ToolRun unwritable = quilldesk({"report", "--out", path("no/such/folder/r.pdf")});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_TRUE(unwritable.out.contains("could not be written")) << unwritable.out.toStdString();
  EXPECT_EQ(quilldesk({"report", "--attach", "all", "--out", path("x.pdf")}).status, 2);
  EXPECT_EQ(quilldesk({"report", "--paper", "Napkin", "--out", path("x.pdf")}).status, 1);
  EXPECT_EQ(quilldesk({"report"}).status, 2);
}

// Each mistake is named as the report's own, and no option of another command is dropped
// without a word.
TEST_F(ReportCommandRun, AMistakeIsNamedAndWritesNothing) {
  // An empty --out and a lone dash count as no file at all, so they get the same message as a
  // missing option. Both spellings, "--name value" and "--name=value", are covered.
  const struct {
    QStringList arguments;
    const char* message;
  } cases[] = {
      {{"report"}, "The report needs --out FILE.pdf\n"},
      {{"report", "--out="}, "The report needs --out FILE.pdf\n"},
      {{"report", "--out", "-"}, "The report needs --out FILE.pdf\n"},
      {{"report", "--title", "Q1"}, "The report needs --out FILE.pdf\n"},
      {{"report", "--out", path("r.pdf"), "--entity", "TagSchema"}, "Unknown option --entity of the report\n"},
      {{"report", "--out", path("r.pdf"), "--outputs", "csv"}, "Unknown option --outputs of the report\n"},
      {{"report", "--out", path("r.pdf"), "--pdf-mode=single"}, "Unknown option --pdf-mode of the report\n"},
      {{"report", "--out", path("r.pdf"), "--from", "March"}, "--from needs a date like 2024-03-15, not March\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = quilldesk(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments.join(' ').toStdString();
    // The message must open the output and the usage text must follow it directly, so nothing may
    // be printed before or between them.
    EXPECT_TRUE(run.out.startsWith(QString::fromLatin1(c.message) + "Usage: quilldesk report")) << run.out.toStdString();
    // The last four cases name r.pdf as their output, so its absence shows that the arguments are
    // checked before the file is opened.
    EXPECT_FALSE(QFileInfo::exists(path("r.pdf")));
  }
}

}  // namespace
}  // namespace qd::testing
