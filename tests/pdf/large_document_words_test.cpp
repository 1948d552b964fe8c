// The words of a document of hundreds of pages: every page gives its own, wherever it stands,
// also after the pages changed.

#include <gtest/gtest.h>

#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_page.h"
#include "test_pdfs.h"

namespace qd {
namespace {

QString wordsOf(PdfDocument& document, int index) {
  QStringList texts;
  for (const PdfWord& word : document.page(index).words()) texts << word.text;
  return texts.join(QLatin1Char(' '));
}

TEST(LargeDocumentWords, EveryPageGivesItsOwnWords) {
  std::vector<QStringList> pages;
  for (int i = 1; i <= 600; ++i) pages.push_back({QStringLiteral("Seite %1").arg(i)});
  std::shared_ptr<PdfDocument> document = PdfDocument::open(test::textPdf(pages));
  ASSERT_TRUE(document);
  ASSERT_EQ(document->pageCount(), 600);
  // Out of order, across the runs of pages read together, and back.
  for (int index : {0, 255, 256, 599, 300, 1, 511, 512}) {
    EXPECT_EQ(wordsOf(*document, index), QStringLiteral("Seite %1").arg(index + 1)) << index;
  }
  ASSERT_TRUE(document->removePage(0));
  EXPECT_EQ(wordsOf(*document, 0), QStringLiteral("Seite 2"));
  EXPECT_EQ(wordsOf(*document, 255), QStringLiteral("Seite 257"));
  EXPECT_EQ(wordsOf(*document, 598), QStringLiteral("Seite 600"));
}

}  // namespace
}  // namespace qd
