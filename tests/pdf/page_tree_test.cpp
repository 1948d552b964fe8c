// A damaged PDF whose page tree is gone opens with no pages, and is never written back as a
// file without one.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/kit/log.h"
#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_page.h"
#include "test_pdfs.h"

namespace qd {
namespace {

// The catalog names a page tree object that the file does not hold.
QByteArray withoutPageTree() {
  return test::rawPdf({"<< /Type /Catalog /Pages 3 0 R >>", "<< /Type /Page /MediaBox [0 0 595 842] >>"});
}

TEST(PageTree, APdfWithoutPageTreeIsNotWrittenAgain) {
  std::shared_ptr<PdfDocument> document = PdfDocument::open(withoutPageTree());
  ASSERT_TRUE(document);
  EXPECT_EQ(document->pageCount(), 0);
  test::LogCapture log;
  PdfError error;
  EXPECT_FALSE(document->write({}, &error));
  EXPECT_EQ(error.kind, PdfError::Kind::WriteFailed);
  EXPECT_TRUE(log.contains(kLogWarning, "no page tree"));
}

TEST(PageTree, APageAddedToItIsNotWrittenAsAnEmptyFile) {
  std::shared_ptr<PdfDocument> document = PdfDocument::open(withoutPageTree());
  ASSERT_TRUE(document);
  std::shared_ptr<PdfDocument> source = PdfDocument::open(test::textPdf({{QStringLiteral("Seite 1")}}));
  ASSERT_TRUE(source && source->pageCount() == 1);
  document->insertCopyOfPage(source->page(0), 0);
  EXPECT_FALSE(document->write());
}

TEST(PageTree, LogLinesOfThePdfLayerNameTheirLine) {
  test::LogCapture log;
  EXPECT_FALSE(PdfDocument::open(withoutPageTree())->write());
  const std::vector<LogLine> warnings = log.linesOf(kLogWarning);
  ASSERT_FALSE(warnings.empty());
  for (const LogLine& line : warnings) {
    EXPECT_EQ(QFileInfo(QString::fromUtf8(line.file)).fileName(), QStringLiteral("pdf_document.cpp"));
    EXPECT_GT(line.line, 0) << line.message.toStdString();
  }
}

}  // namespace
}  // namespace qd
