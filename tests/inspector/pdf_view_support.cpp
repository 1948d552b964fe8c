/*
 * Builds small PDFs for the viewer tests, paints the viewer into images and measures the dark
 * pixels in them. The helpers chain: a PDF with squares at known places is shown, waitUntilSharp()
 * repaints until the final bitmaps are in, and inkBounds() tells where a square landed in a grab.
 * Grab and wait should use the same device-pixel ratio, as sharpness depends on it. writeScript()
 * stands apart and packs script resources.
 */
#include "pdf_view_support.h"

#include "../pdf/test_pdfs.h"

#include <QDir>
#include <QPainter>
#include <QFile>
#include <QTest>

#include <zlib.h>

namespace qd::test {
namespace {

// A PDF box lists two corners, not a size. Page space has y going up, so top() is the lower edge:
// (50, 60, 300 x 350) becomes [50 60 350 410].
QByteArray box(const QRectF& rect) {
  return QByteArray("[") + QByteArray::number(rect.left()) + ' ' + QByteArray::number(rect.top()) + ' ' +
         QByteArray::number(rect.right()) + ' ' + QByteArray::number(rect.bottom()) + ']';
}

}  // namespace

QByteArray squaresPdf(const std::vector<SquarePage>& pages) {
  // 1 catalog, 2 pages, then a page and its content per entry.
  QByteArray kids;
  // The first two slots are filled after the loop, once the list of kids is known. Objects are
  // numbered by position from 1, so entry 1 of pages gets objects 5 and 6.
  std::vector<QByteArray> objects(2);
  for (size_t i = 0; i < pages.size(); ++i) {
    const SquarePage& page = pages[i];
    const int pageObject = 3 + static_cast<int>(i) * 2;
    kids += QByteArray::number(pageObject) + " 0 R ";
    QByteArray dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox " + box(page.mediaBox);
    if (!page.cropBox.isNull()) dictionary += " /CropBox " + box(page.cropBox);
    dictionary += " /Rotate " + QByteArray::number(page.rotation) + " /Contents " +
                  QByteArray::number(pageObject + 1) + " 0 R /Resources << >> >>";
    objects.push_back(dictionary);
    const QRectF& s = page.square;
    objects.push_back(streamObject("", "0 0 0 rg " + QByteArray::number(s.x()) + ' ' + QByteArray::number(s.y()) + ' ' +
                                           QByteArray::number(s.width()) + ' ' + QByteArray::number(s.height()) +
                                           " re f\n"));
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
  return rawPdf(objects);
}

QByteArray linesPdf(const std::vector<QStringList>& pages) { return textPdf(pages); }

bool waitUntilSharp(VXPDFView& view, double devicePixelRatio) {
  for (int i = 0; i < 2000; ++i) {
    // Each round paints first, then lets the event loop run for 10 ms so that finished work can
    // arrive.
    grabViewport(view, devicePixelRatio);
    if (view.visiblePagesSharp()) return true;
    QTest::qWait(10);
  }
  return false;
}

QImage grabViewport(VXPDFView& view, double devicePixelRatio) {
  QWidget* viewport = view.viewport();
  QImage image(viewport->size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  // Set before rendering, so the widget paints in logical coordinates onto the larger image.
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  viewport->render(&image);
  return image;
}

QRectF inkBounds(const QImage& image, const QRect& logicalRegion) {
  const double ratio = image.devicePixelRatio();
  const QRect region = QRectF(QRectF(logicalRegion).topLeft() * ratio, QRectF(logicalRegion).size() * ratio)
                           .toAlignedRect()
                           .intersected(image.rect());
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      // qGray ignores alpha, so a pixel left transparent counts as dark.
      if (qGray(image.pixel(x, y)) >= 128) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  // Both edges are inclusive, hence the 1. At ratio 2, columns 120 to 199 give left 60 and width
  // 40.
  return QRectF(left / ratio, top / ratio, (right - left + 1) / ratio, (bottom - top + 1) / ratio);
}

void writeScript(const QString& folder, const QString& name, const QByteArray& source) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete.
  QByteArray packed(static_cast<int>(deflateBound(&stream, source.size())), Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.data()));
  stream.avail_in = static_cast<uInt>(source.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(static_cast<int>(stream.total_out));
  deflateEnd(&stream);
  QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".bin"));
  file.open(QIODevice::WriteOnly);
  file.write(packed);
}

}  // namespace qd::test
