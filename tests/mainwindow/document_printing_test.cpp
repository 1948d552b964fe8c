// Printing from the list to a PDF-format printer: one document unformatted prints its own
// file, several print the exporter's joined PDF (with the duplex blanks), the temporary file
// goes after the run also when the panel is cancelled; qpdf checks what was printed. And a
// screenshot of the window for a person to look at.

#include "document_list_test_support.h"

#include "export/pdf_export.h"
#include "inspector/detail/vx_pdf_detail_view_controller.h"
#include "inspector/panels/vx_info_view_controller.h"
#include "inspector/pdfview/vx_pdf_controller.h"
#include "inspector/pdfview/vx_pdf_view.h"
#include "platform/kit/private_temp_folder.h"
#include "platform/store/context_operations.h"
#include "test_files.h"
#include "text_pdf.h"
#include "window/list/document_printing.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTest>

namespace qd::testing {
namespace {

// qpdf's own reading of the file: its page count, after --check passed; -1 when it failed.
int checkedPageCount(const QString& path) {
  QProcess check;
  check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
  // waitForFinished is false when qpdf could not start or ran past 30 seconds, and the exit code
  // is read only after a finished run. Any code but 0 fails, so a file that qpdf merely warns
  // about does not pass either.
  if (!check.waitForFinished(30000) || check.exitCode() != 0) {
    // The failure is recorded with qpdf's own output, and the -1 then fails the caller's page
    // comparison as well.
    ADD_FAILURE() << "qpdf --check " << path.toStdString() << ": " << check.readAll().toStdString()
                  << check.readAllStandardError().toStdString();
    return -1;
  }
  QProcess pages;
  pages.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path});
  if (!pages.waitForFinished(30000) || pages.exitCode() != 0) return -1;
  return QString::fromUtf8(pages.readAllStandardOutput()).trimmed().toInt();
}

// QDir sorts the names by default, so two listings can be compared directly. The tests compare
// before and after a run, so PDFs already in the folder do no harm.
QStringList temporaryPdfs() {
  return QDir(privateTempFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

// Gives each test two saved documents, one with a single page and one with two, and replaces the
// print panel by a function that prints to target_ or cancels.
class DocumentPrintingTest : public DocumentListTest {
 protected:
  void SetUp() override {
    DocumentListTest::SetUp();
    // The second document is dated a day earlier, which fixes the list order as one, two. The
    // tests select by row and rely on it.
    const QDateTime day(QDate(2024, 4, 2), QTime(10, 0));
    addDocument("one", {{"date", Value(day)}})->qyAssetSetWithData(test::textPdf({"One page"}), QStringLiteral("one.pdf"),
                                                                   QStringLiteral("application/pdf"));
    // Two pages, joined from two one-page files.
    const QString first = dir_.filePath("p1.pdf"), second = dir_.filePath("p2.pdf"), both = dir_.filePath("two.pdf");
    writeFile(first, test::textPdf({"Page one"}));
    writeFile(second, test::textPdf({"Page two"}));
    // Joined without the duplex blanks, so the document has exactly two pages. The page sums in
    // the tests build on that.
    ASSERT_FALSE(writeJoinedPDF(both, {first, second}, false).error);
    QFile joined(both);
    ASSERT_TRUE(joined.open(QIODevice::ReadOnly));
    addDocument("two", {{"date", Value(day.addDays(-1))}})
        ->qyAssetSetWithData(joined.readAll(), QStringLiteral("two.pdf"), QStringLiteral("application/pdf"));
    ASSERT_TRUE(qySaveAndHandleError(moc()));
    // Takes the place of the dialog: it counts the call, then answers once. An empty target_
    // answers false, as a cancel does; otherwise the printer is pointed at a PDF file before the
    // answer lets printing go on.
    setPrintPanel([this](QPrinter& printer, QWidget*, std::function<void(bool)> answer) {
      ++panels_;
      if (target_.isEmpty()) return answer(false);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(target_);
      answer(true);
    });
  }
  void TearDown() override {
    // The replacement panel captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    setPrintPanel(nullptr);
    DocumentListTest::TearDown();
  }
  // An ASSERT leaves only this helper, and the caller runs on with the failure recorded. The data
  // is flushed when the file object closes at the end of the scope.
  static void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  }

  QTemporaryDir dir_;
  QString target_;
  int panels_ = 0;
};

// The page counts tell which path was taken: 1 for the document's own file, 1 + 2 = 3 for the
// joined PDF, and 1 + 1 blank + 2 = 4 for duplex.
TEST_F(DocumentPrintingTest, OneDocumentPrintsItsOwnFileAndSeveralTheJoinedPdf) {
  open();
  ASSERT_EQ(listedUids(), (QStringList{"one", "two"}));
  const QStringList before = temporaryPdfs();

  selectRows({0});
  target_ = artifactPath(QStringLiteral("print-single.pdf"));
  // A file left by an earlier run would otherwise pass for the new print.
  QFile::remove(target_);
  list()->doPrintDocuments(nullptr);
  EXPECT_EQ(checkedPageCount(target_), 1);
  EXPECT_TRUE(QFile::exists(document("one")->qyAssetFileUrl()->toLocalFile())) << "its own file is not deleted";

  selectRows({0, 1});
  target_ = artifactPath(QStringLiteral("print-joined.pdf"));
  QFile::remove(target_);
  list()->doPrintDocuments(nullptr);
  EXPECT_EQ(checkedPageCount(target_), 3);
  EXPECT_EQ(temporaryPdfs(), before) << "the exporter's temporary PDF is gone after the run";

  target_ = artifactPath(QStringLiteral("print-joined-duplex.pdf"));
  QFile::remove(target_);
  // The selection of both rows from the previous step still stands and is printed again.
  list()->doPrintDocumentsDuplex(nullptr);
  EXPECT_EQ(checkedPageCount(target_), 4) << "a blank page after the one-page document";
  EXPECT_EQ(temporaryPdfs(), before);

  target_.clear();  // the panel is cancelled
  list()->doPrintFormatted(nullptr);
  // Three prints and the cancelled one each asked the panel once. The count proves that the last
  // call got as far as the panel, so the check after it really covers a cancelled run.
  EXPECT_EQ(panels_, 4);
  EXPECT_EQ(temporaryPdfs(), before);
}

// Neither document of the fixture is deleted, so the trash lists nothing, and printing has to stop
// before the panel is asked.
TEST_F(DocumentPrintingTest, NothingToPrintShowsNoPanel) {
  open(tree_uid::kTrash);
  list()->doPrintDocuments(nullptr);
  EXPECT_EQ(panels_, 0);
}

TEST_F(DocumentListTest, TheScreenshotShowsTheSidebarTheListWithMarksAndTheDetail) {
  VXPDFDetailViewController::install();  // as the program does at start-up
  // The fixed seed gives the same library on each run. Each document gets a one-page PDF with its
  // title and gross amount, and a missing amount prints as zero.
  generateLibrary(moc(), {.seed = 11,
                          .documents = 80,
                          .contacts = 8,
                          .categories = 4,
                          .tags = 4,
                          .fileData = [](const Record& document) {
                            return test::textPdf({document.value(QStringLiteral("title")).toString(),
                                                  QStringLiteral("Total\t%1 EUR")
                                                      .arg(document.value(QStringLiteral("gross")).asDecimal().value_or(Decimal()).toString())});
                          }});
  open();
  // The second listed document that has a file, so that the list shows rows above it.
  const DocumentList listed = array()->arrangedObjects();
  // The search starts at row 1 and stops at the first row from there with a file. When there is
  // none, row ends up equal to the size and the assert stops the test before the list is indexed.
  int row = 1;
  while (row < int(listed.size()) && !listed[row]->qyAsset()) ++row;
  ASSERT_LT(row, int(listed.size()));
  selectRows({row});

  // The cast gives null when another kind of detail controller is showing, so the assert also
  // checks which detail the selection brought up.
  auto* detail = qobject_cast<VXPDFDetailViewController*>(array()->detailViewController());
  ASSERT_NE(detail, nullptr) << "one selected document shows the document detail";
  ASSERT_TRUE(detail->document());
  EXPECT_EQ(detail->document()->uid(), listed[row]->uid());
  EXPECT_EQ(detail->infoController()->document(), detail->document()) << "the inspector shows it too";
  ASSERT_TRUE(detail->view()->isVisible());
  EXPECT_TRUE(window_->libraryWindow()->isAncestorOf(detail->view()));
  EXPECT_GT(detail->view()->width(), 300) << "the detail has room beside the list";
  VXPDFView& viewer = *detail->pdfController()->pdfView();
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_EQ(viewer.pageCount(), 1) << "the viewer shows the document's file";
  // Pages are drawn from bitmaps made off the main thread: wait until the paint used them.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    // Grabbing the viewport forces a paint on each try, and the condition asks whether that paint
    // had the finished bitmaps. The wait gives up after 20 seconds.
    viewer.viewport()->grab();
    return viewer.visiblePagesSharp();
  }, 20000));

  // The badge counts arrive some time after the window opens. Without this wait the picture could
  // be taken before the sidebar has its numbers.
  ASSERT_TRUE(waitFor([&] { return main()->badgeCountsDone() >= 1; })) << "the sidebar's counts";

  const QString shot = artifactPath(QStringLiteral("main-window.png"));
  QFile::remove(shot);
  EXPECT_TRUE(window_->libraryWindow()->grab().save(shot));
  EXPECT_TRUE(QFile::exists(shot));
}

}  // namespace
}  // namespace qd::testing
