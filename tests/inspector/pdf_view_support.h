// What the viewer tests share: PDFs drawn for them, a shown viewer and its pixels.

#ifndef QUILLDESK_TESTS_INSPECTOR_PDF_VIEW_SUPPORT_H_
#define QUILLDESK_TESTS_INSPECTOR_PDF_VIEW_SUPPORT_H_

#include "inspector/pdfview/vx_pdf_view.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

namespace qd::test {

// A page with one black square, in page space, and the page's boxes.
struct SquarePage {
  QRectF mediaBox;
  QRectF cropBox;  // null: none
  int rotation = 0;
  QRectF square;
};
QByteArray squaresPdf(const std::vector<SquarePage>& pages);

// Pages of lines of text (the test font, 12 pt).
QByteArray linesPdf(const std::vector<QStringList>& pages);

// Waits until every visible page is painted from a bitmap of its scale at the ratio; false
// after 20 s.
bool waitUntilSharp(VXPDFView& view, double devicePixelRatio = 1.0);

// The viewport painted into an image of the device-pixel ratio, as the screen would get it.
QImage grabViewport(VXPDFView& view, double devicePixelRatio);

// The bounding box of the dark pixels inside the region of the image, in its logical
// pixels; null without any.
QRectF inkBounds(const QImage& image, const QRect& logicalRegion);

// Writes the script as the resource "<name>.bin" of the folder, gzip-packed as the build
// packs the shipped ones.
void writeScript(const QString& folder, const QString& name, const QByteArray& source);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_INSPECTOR_PDF_VIEW_SUPPORT_H_
