// Written PDFs read back with poppler's command-line tools, an independent reader.

#ifndef QUILLDESK_TESTS_WEB_PDF_INSPECTION_H_
#define QUILLDESK_TESTS_WEB_PDF_INSPECTION_H_

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace qd::test {

struct PdfWord {
  QString text;
  double x = 0;  // points from the page's left edge
  double y = 0;  // points from the page's top edge
  int page = 0;
};

std::vector<PdfWord> pdfWords(const QByteArray& pdf);
// The words of every page, separated by single spaces.
QString pdfText(const QByteArray& pdf);
QString pdfTitle(const QByteArray& pdf);
// The first page at 50 dpi.
QImage pdfFirstPageImage(const QByteArray& pdf);
// Pixels of a clear red.
int redPixels(const QImage& image);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_WEB_PDF_INSPECTION_H_
