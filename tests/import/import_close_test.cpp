#include "import_library_fixture.h"
#include "text_pdf.h"

namespace qd::test {
namespace {

using ImportCloseTest = ImportLibraryTest;

// Closing a library while its import runs returns: the imports are cancelled and what the
// running ones wait for on the main thread is served until they end.
TEST_F(ImportCloseTest, ClosingDuringAMultiFileImportReturnsAndKeepsWhatWasSaved) {
  std::vector<QByteArray> pdfs;
  for (int i = 0; i < 40; ++i)
    pdfs.push_back(textPdf({QStringLiteral("Rechnung Nr. %1").arg(1000 + i), QStringLiteral("Summe 12,50 EUR")}));
  closeDuringImportAndReopen(pdfs, QStringLiteral("pdf"), QStringLiteral("asset"));
}

}  // namespace
}  // namespace qd::test
