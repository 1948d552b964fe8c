// Internal to the PDF layer: the state behind PdfDocument, shared by the document's and
// the page's operations. Not for use outside src/platform/pdfkit.

#ifndef QUILLDESK_PLATFORM_PDFKIT_PDF_DOCUMENT_P_H_
#define QUILLDESK_PLATFORM_PDFKIT_PDF_DOCUMENT_P_H_

#include "platform/pdfkit/pdf_document.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <QByteArray>

#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace qd {

struct PdfDocument::Members {
  // Recursive: document operations call page operations and the other way round.
  mutable std::recursive_mutex mutex;

  // GUARDED_BY(mutex), all below.
  // The bytes the document was opened from: qpdf reads them in place, as long as it lives.
  QByteArray qpdfSource;
  std::unique_ptr<QPDF> qpdf;
  // The bytes the poppler side was loaded from; poppler reads them in place.
  QByteArray popplerBytes;
  std::unique_ptr<poppler::document> poppler;
  // The pages (object id, generation) that had no resources of their own when the file
  // was opened; they carry their page tree's since.
  std::set<std::pair<int, int>> inheritedResources;
  // The structure changed since popplerBytes were taken.
  bool popplerStale = true;
  // Of a large document: a copy of the run of pages whose words were read last, and the
  // index of its first page (pdf_page_words.cpp).
  std::shared_ptr<PdfDocument> wordsRun;
  int wordsRunFirst = -1;

  // The page object of a page, or a null handle when it is no page of this document.
  QPDFObjectHandle pageObject(int objectId, int generation) const;
  int pageIndex(int objectId, int generation) const;
  // Every edit of the structure calls this.
  void structureChanged() {
    popplerStale = true;
    wordsRun.reset();
  }
  // The poppler side, reloaded when the structure changed; none when poppler cannot
  // read the document.
  poppler::document* popplerDocument();
  // The bytes of the structure as it is, without overlays.
  std::optional<QByteArray> writePlain(PdfError* error);
};

// Loads bytes into poppler; none when poppler cannot read them or they need a password.
// The bytes must outlive the document.
std::unique_ptr<poppler::document> loadPoppler(const QByteArray& bytes);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_PDFKIT_PDF_DOCUMENT_P_H_
