/*
 * Drives the report window through its controller as a user would: controls are found by object
 * name, clicked or changed, and the preview, the stored settings and the written files are
 * checked. The save panel, the print dialog and the error message are replaced by callbacks, so no
 * test waits for a person. A change that affects the preview puts a new PrintDocument in place,
 * which is why the tests ask the controller for it again and do not keep an old pointer.
 * Rendering, saving and printing go on in the event loop, so each result is waited for before it
 * is checked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>

#include "export/printkit/print_document_view.h"
#include "export/vx_report.h"
#include "export/vx_report_controller.h"
#include "export_test_support.h"
#include "print_kit_test_support.h"

namespace qd::testing {
namespace {

class ReportWindowTest : public ExportLibraryTest {
 protected:
  void SetUp() override {
    ExportLibraryTest::SetUp();
    PrintPaper::pinDefaultPaper(QPageSize(QPageSize::A4));
    // Each document has a one-page PDF with a word of its own, stored0 to stored2, so the tests
    // can tell whether and in which order attachments were printed.
    for (int i = 0; i < 3; ++i)
      documents_.push_back(addDocument({.uid = QStringLiteral("d%1").arg(i), .title = QStringLiteral("Doc%1").arg(i),
                                        .date = QStringLiteral("2024-05-0%1").arg(i + 1), .gross = "119.00",
                                        .taxLines = {{19, "19.00"}}, .pdf = makePdf({QStringLiteral("stored%1").arg(i)})}));
    controller_ = std::make_unique<VXReportController>();
    controller_->showError = [this](const QString& message) { errors_ << message; };
  }
  void TearDown() override {
    // The controller goes first, while the library it was given is still set up. The dialog runner
    // is static and the tests' lambdas refer to their own locals, so it must be cleared before
    // another test can print.
    controller_.reset();
    PrintDocument::setPrintDialogRunner(nullptr);
    PrintPaper::pinDefaultPaper(std::nullopt);
    ExportLibraryTest::TearDown();
  }
  QDialog* open() {
    controller_->setLibrary(library_);
    QDialog* window = controller_->window();
    controller_->setDocuments(documents_);
    controller_->showAsSheet(nullptr);
    // The controller is asked for its document on every turn, as an update may replace the
    // document during the wait.
    EXPECT_TRUE(runUntil([&] { return controller_->printDocument()->completed(); }));
    return window;
  }
  bool finish() {
    // Both conditions count: no operation may be left and the busy window must be gone.
    return runUntil([&] { return controller_->printDocument()->operationCount() == 0 && !controller_->printDocument()->busyWindow(); });
  }
  ExportDocuments documents_;
  std::unique_ptr<VXReportController> controller_;
  QStringList errors_;
};

TEST_F(ReportWindowTest, ShowsTheLivePreviewBesideItsControls) {
  QDialog* window = open();
  window->resize(1100, 760);
  auto* area = window->findChild<QScrollArea*>("scrollArea");
  ASSERT_TRUE(area);
  // The scroll area holds the view of the print document itself, so the preview shows the same
  // pages that the tests read.
  EXPECT_EQ(area->widget(), controller_->printDocument()->documentView());
  EXPECT_EQ(controller_->printDocument()->documentView()->pages().size(), 1u);
  EXPECT_TRUE(window->findChild<QTableView*>("columnsTable"));
  // Saving an image does not create folders, so the target folder is made first.
  QDir().mkpath(QUILLDESK_ARTIFACTS_DIR);
  EXPECT_TRUE(window->grab().save(QStringLiteral(QUILLDESK_ARTIFACTS_DIR "/report-window.png")));
}

TEST_F(ReportWindowTest, ChangesAreStoredAndRenderAgainLoadingDoesNeither) {
  std::shared_ptr<LocalSchema> local = library_->settingsLocal();
  // Written before the window opens, so that it has stored values to load.
  local->setValue("lReportTitle", QStringLiteral("Stored"));
  local->setValue("lReportSum", true);
  QDialog* window = open();
  EXPECT_EQ(controller_->settings().title, "Stored");
  EXPECT_TRUE(window->findChild<QCheckBox*>("sumBox")->isChecked());
  EXPECT_FALSE(local->qyReportColumns());  // loading stores nothing
  PrintDocument* before = controller_->printDocument();
  window->findChild<QCheckBox*>("landscapeBox")->setChecked(true);
  ASSERT_NE(controller_->printDocument(), before);
  // The new document is in place at once, but its pages can be read only after it has completed.
  ASSERT_TRUE(runUntil([&] { return controller_->printDocument()->completed(); }));
  EXPECT_EQ(controller_->printDocument()->documentView()->pages()[0]->size(), QSizeF(842, 595));
  EXPECT_EQ(local->primitiveValue("lReportLandscape").toBool(), true);
  // The column list was absent after loading and is stored along with the first change.
  EXPECT_TRUE(local->qyReportColumns());
  // Attaching is stored with the next update only, and changes no preview.
  PrintDocument* rendered = controller_->printDocument();
  window->findChild<QCheckBox*>("attachBox")->setChecked(true);
  EXPECT_EQ(controller_->printDocument(), rendered);
  EXPECT_FALSE(local->primitiveValue("lReportAttach").toBool());
  auto* title = window->findChild<QLineEdit*>("titleField");
  title->setText("Quartal 2");
  // QLineEdit::setText does not emit editingFinished, which a user's Return or a change of focus
  // would, so the signal is sent by hand.
  Q_EMIT title->editingFinished();
  EXPECT_EQ(local->primitiveValue("lReportTitle").toString(), "Quartal 2");
  // The title's update also stored the attach box that was ticked before it.
  EXPECT_TRUE(local->primitiveValue("lReportAttach").toBool());
}

TEST_F(ReportWindowTest, SaveWritesTheReportAndACancelledSaveStillCloses) {
  QDialog* window = open();
  std::vector<int> codes;
  QObject::connect(controller_.get(), &VXReportController::sheetEnded, [&](int code) { codes.push_back(code); });
  // An empty path is what a cancelled save panel returns. The sheet still ends with the code for
  // saved.
  controller_->savePanel = [](QWidget*) { return QString(); };
  window->findChild<QPushButton*>("saveButton")->click();
  EXPECT_EQ(codes, std::vector<int>{VXReportController::kSaved});
  EXPECT_FALSE(window->isVisible());

  // The file exists with other content, so reading one proper page from it below shows that it was
  // replaced.
  const QString path = writeFile(outPath("Ledra.pdf"), "an older report");
  controller_->savePanel = [&](QWidget*) { return path; };
  // The sheet was closed by the first click and has to be shown again.
  controller_->showAsSheet(nullptr);
  window->findChild<QPushButton*>("saveButton")->click();
  ASSERT_TRUE(finish());
  const std::vector<PdfPageFacts> pages = readPdf(path);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(findWord(pages[0], "119.00"));
  EXPECT_TRUE(errors_.isEmpty());

  // The folder doesn't exist. The save is called directly, without the sheet, and its failure must
  // reach showError exactly once.
  controller_->savePanel = [&](QWidget*) { return outPath("no/folder/r.pdf"); };
  controller_->saveDocumentAs();
  ASSERT_TRUE(finish());
  ASSERT_EQ(errors_.size(), 1);
}

TEST_F(ReportWindowTest, PrintingWithAttachmentsPrintsTheJoinedFileAndKeepsTheSheetOpen) {
  QDialog* window = open();
  controller_->setAttach(true);
  const QString printed = outPath("printed.pdf");
  // Stands in for the print dialog: it sends the output to a PDF file, and returning true accepts
  // the dialog.
  PrintDocument::setPrintDialogRunner([&](QPrinter& printer) {
    EXPECT_EQ(printer.docName(), "Ledra Report");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    return true;
  });
  bool done = false;
  QObject::connect(controller_.get(), &VXReportController::attachmentsDone, [&] { done = true; });
  window->findChild<QPushButton*>("printButton")->click();
  // The signal marks the end of the joined print, so it is awaited here in place of finish.
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_TRUE(window->isVisible());
  const std::vector<PdfPageFacts> pages = readPdf(printed);
  // One page of report and three attachments of one page each; the last page belongs to the last
  // document.
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_TRUE(findWord(pages[3], "stored2"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("; ").toStdString();
}

TEST_F(ReportWindowTest, PrintingWithoutAttachmentsEndsTheSheetAndPrintsAfterRendering) {
  QDialog* window = open();
  // Starts a new rendering, and print is clicked below without waiting for it.
  controller_->setShowLandscape(true);
  const QString printed = outPath("plain.pdf");
  bool landscape = false;
  PrintDocument::setPrintDialogRunner([&](QPrinter& printer) {
    landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    return true;
  });
  std::vector<int> codes;
  QObject::connect(controller_.get(), &VXReportController::sheetEnded, [&](int code) { codes.push_back(code); });
  window->findChild<QPushButton*>("printButton")->click();
  // Checked before the event loop runs again: the sheet ends with the click, while the printing
  // follows later.
  EXPECT_EQ(codes, std::vector<int>{VXReportController::kPrinted});
  ASSERT_TRUE(finish());
  EXPECT_TRUE(landscape);
  const std::vector<PdfPageFacts> pages = readPdf(printed);
  // The documents have PDFs, but attaching is off, so the report's page stands alone.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(findWord(pages[0], "119.00"));
}

TEST_F(ReportWindowTest, TheModuleKeepsOneWindowAndOrdersTheLibrarysDocuments) {
  installReport();
  auto module = std::make_shared<VXReport>();
  module->setLibrary(library_);
  VXReportController* first = module->reportController();
  // The second call must return the same controller, and with it the same window.
  EXPECT_EQ(module->reportController(), first);
  // The list comes from the library and not from the fixture, so its order is the one that the
  // module itself works with.
  const ExportDocuments ordered = reportableDocuments(*library_);
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0]->uid(), "d0");
  EXPECT_TRUE(module->reportForPositions(ordered, nullptr));
  EXPECT_TRUE(first->window()->isVisible());
  module->setLibrary(nullptr);
}

}  // namespace
}  // namespace qd::testing
