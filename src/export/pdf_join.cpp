/*
 * Joins PDFs by copying their pages, one source after another, to the end of a new document in
 * memory. The target is written once, after the last source has been read, so a failure on the way
 * leaves it untouched. A source that does not open is recorded and passed over.
 */
#include "export/pdf_export.h"

#include "foundation/logger.h"
#include "platform/kit/atomic_file.h"
#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_page.h"

namespace qd {

PdfExportResult writeJoinedPDF(const QString& target, const QStringList& sources, bool duplex) {
  PdfExportResult result;
  std::shared_ptr<PdfDocument> joined = PdfDocument::create();
  int opened = 0;
  for (const QString& source : sources) {
    PdfError error;
    std::shared_ptr<PdfDocument> document = PdfDocument::openFile(source, &error);
    if (!document) {
      // The caller tells the skipped sources; the log keeps them.
      LumoLogger::log().info(QStringLiteral("Skipping %1 in the joined PDF: %2").arg(source, error.message));
      result.skipped << QStringLiteral("%1: %2").arg(source, error.message);
      continue;
    }
    ++opened;
    const int count = document->pageCount();
    QSizeF last;
    for (int i = 0; i < count; ++i) {
      PdfPage copy = joined->insertCopyOfPage(document->page(i), joined->pageCount());
      // Stays empty if no page of this source could be copied; then no blank page follows either.
      if (copy.isValid()) last = copy.displayedMediaSize();
    }
    // A source of 3 pages takes 4, so the next one starts on the front of a sheet.
    if (duplex && count % 2 == 1 && !last.isEmpty()) joined->insertBlankPage(last.width(), last.height(), joined->pageCount());
  }
  // Counts opened files, not pages. The skipped list goes back along with the error.
  if (opened == 0) {
    result.error = sources.isEmpty() ? QStringLiteral("No PDF to join")
                                     : QStringLiteral("None of the %1 PDFs could be opened").arg(sources.size());
    return result;
  }
  PdfError error;
  const std::optional<QByteArray> bytes = joined->write({}, &error);
  QString failure;
  if (!bytes) {
    result.error = QStringLiteral("The joined PDF could not be made: %1").arg(error.message);
  } else if (!writeFileAtomically(target, *bytes, &failure)) {
    result.error = QStringLiteral("%1 could not be written: %2").arg(target, failure);
  } else {
    result.pages = joined->pageCount();
  }
  return result;
}

}  // namespace qd
