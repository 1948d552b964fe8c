/*
 * Checks printing and saving, which are queued on the document and carried out as events run. A
 * test sets up pages, requests operations and calls finish(), which waits until the queue is empty
 * and the busy window is gone. Signals count how often a PDF is assembled and collect failure
 * messages. The print dialog is replaced by a function that redirects the printer into a file in a
 * temporary folder, so the results can be read back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include "export/printkit/print_document.h"
#include "export/printkit/print_document_view.h"
#include "export_test_support.h"
#include "print_kit_test_support.h"

namespace qd::testing {
namespace {

class PrintKitOperations : public PinnedA4 {
 protected:
  void SetUp() override {
    PinnedA4::SetUp();
    ASSERT_TRUE(dir_.isValid());
    // The signal comes once per page, so counting index 0 alone counts assemblies and not pages.
    QObject::connect(&document_, &PrintDocument::assemblingPage, [this](int index, int) { assemblies_ += index == 0; });
    QObject::connect(&document_, &PrintDocument::operationFailed, [this](const QString& message) { failures_ << message; });
  }
  void TearDown() override {
    // The runner is static and may hold this fixture's address. It is cleared here so that a later
    // test cannot call into a destroyed object.
    PrintDocument::setPrintDialogRunner(nullptr);
    PinnedA4::TearDown();
  }
  // Pages of one row each, so a document has exactly `pages` pages.
  void setPages(int pages, QSizeF size = QSizeF(595, 842)) {
    auto section = std::make_shared<OneRowAPage>();
    section->pageSize = size;
    section->setColumns({PrintColumn::make("v")});
    section->values = textRows(pages);
    document_.setSections({section});
  }
  // Until the queue is empty and the busy window closed.
  bool finish() { return runUntil([&] { return document_.operationCount() == 0 && !document_.busyWindow(); }); }
  // Prints into a PDF file instead of showing the dialog.
  QString printIntoPdf() {
    const QString path = dir_.filePath("printed.pdf");
    PrintDocument::setPrintDialogRunner([this, path](QPrinter& printer) {
      // Read first, while the printer still has the layout it was handed over with.
      printedLandscape_ = printer.pageLayout().orientation() == QPageLayout::Landscape;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(path);
      // True stands for a dialog the user accepted, so printing goes ahead.
      return true;
    });
    return path;
  }

  struct OneRowAPage : PrintDocumentSection {
    bool shouldInsertPageBreakBeforeValues(PrintDocument&, const PrintValues&, const PrintPage&) override { return true; }
  };

  // Declared before document_, so the folder is removed only after the document is gone.
  QTemporaryDir dir_;
  PrintDocument document_;
  int assemblies_ = 0;
  QStringList failures_;
  bool printedLandscape_ = false;
};

TEST_F(PrintKitOperations, PrintingWhileRenderingWaitsForTheLastPage) {
  setPages(40);
  const QString printed = printIntoPdf();
  document_.printDocument();
  // Checked before events run: the request opens the window at once, although no page could be
  // printed yet.
  ASSERT_NE(document_.busyWindow(), nullptr);
  EXPECT_TRUE(document_.busyWindow()->isVisible());
  EXPECT_FALSE(document_.completed());
  ASSERT_TRUE(finish());
  EXPECT_TRUE(document_.completed());
  EXPECT_EQ(document_.busyWindow(), nullptr);
  const std::vector<PdfPageFacts> pages = readPdf(printed);
  ASSERT_EQ(pages.size(), 40u);
  // Row texts count from 0, so the fortieth page carries 39. Finding it shows that printing waited
  // for the whole rendering.
  EXPECT_TRUE(findWord(pages[39], "39"));
  EXPECT_NEAR(pages[0].size.width(), 595, 1);
  EXPECT_FALSE(printedLandscape_);
}

TEST_F(PrintKitOperations, PrintThenSaveAssemblesOnceAndSaveReplacesTheFile) {
  // Wider than high, which the printer must receive as landscape.
  setPages(3, QSizeF(842, 595));
  printIntoPdf();
  const QString saved = writeFile(dir_.filePath("saved.pdf"), "old content");
  document_.printDocument();
  // Queued before the print has run. Both operations use the same assembled PDF, hence the single
  // assembly expected below.
  document_.writeToFile(saved);
  ASSERT_TRUE(finish());
  EXPECT_EQ(assemblies_, 1);
  EXPECT_TRUE(printedLandscape_);
  const std::vector<PdfPageFacts> pages = readPdf(saved);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size, QSizeF(842, 595));
  ASSERT_TRUE(document_.pdfDocument());
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The saved file is byte for byte the cached PDF, so nothing of the old content is left.
  EXPECT_EQ(file.readAll(), *document_.pdfDocument());
  EXPECT_TRUE(failures_.isEmpty());
}

TEST_F(PrintKitOperations, CancellingWhileAssemblingLeavesNoCacheAndTheQueueUsable) {
  setPages(6);
  const QString first = dir_.filePath("first.pdf");
  QObject::connect(&document_, &PrintDocument::assemblingPage, [this](int index, int) {
    // Clicks the window's button at the third of six pages. The count limits this to the first
    // assembly; otherwise the second save would be cancelled as well.
    if (index == 2 && assemblies_ == 1) document_.busyWindow()->findChild<QPushButton*>()->click();
  });
  document_.writeToFile(first);
  ASSERT_TRUE(finish());
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_FALSE(document_.pdfDocument());
  EXPECT_EQ(document_.busyWindow(), nullptr);
  const QString second = dir_.filePath("second.pdf");
  document_.writeToFile(second);
  ASSERT_TRUE(finish());
  // The second save assembles from the start, because the cancelled run left no partial result to
  // reuse.
  EXPECT_EQ(assemblies_, 2);
  EXPECT_EQ(readPdf(second).size(), 6u);
}

TEST_F(PrintKitOperations, AFailedSaveIsReported) {
  setPages(1);
  // Missing folders are not created, so the file cannot be opened. The failure still ends the
  // operation, and finish() sees an empty queue.
  document_.writeToFile(dir_.filePath("missing/folder/r.pdf"));
  ASSERT_TRUE(finish());
  ASSERT_EQ(failures_.size(), 1);
  EXPECT_TRUE(failures_[0].startsWith("The PDF could not be written to")) << failures_[0].toStdString();
}

TEST_F(PrintKitOperations, ACancelledRenderingDropsItsOperationsAndTheNextRenderingWorks) {
  setPages(30);
  document_.writeToFile(dir_.filePath("dropped.pdf"));
  // Called before events run, so the save is still waiting for its pages. It is dropped with the
  // rendering and not kept for the next one.
  document_.cancel();
  ASSERT_TRUE(finish());
  EXPECT_EQ(document_.busyWindow(), nullptr);
  EXPECT_FALSE(QFile::exists(dir_.filePath("dropped.pdf")));
  setPages(2);
  document_.writeToFile(dir_.filePath("next.pdf"));
  ASSERT_TRUE(finish());
  EXPECT_EQ(readPdf(dir_.filePath("next.pdf")).size(), 2u);
}

}  // namespace
}  // namespace qd::testing
