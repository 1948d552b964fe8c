// Pages made from images: the samples go into an image XObject, as the encoding that was
// chosen for them when it can be embedded as it is, else as zlib-compressed pixels.

#include <QPainter>
#include <QtEndian>
#include <optional>

#include "pdf/smart_pdf_page.h"
#include "platform/pdfkit/pdf_document.h"

namespace qd {

namespace {

uint32_t bigEndian32(const QByteArray& bytes, qsizetype at) {
  return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

// The zlib data of an 8-bit grey or RGB, non-interlaced PNG of the expected pixel size.
std::optional<PdfImageData> fromPng(const QByteArray& png, QSize pixels) {
  static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
  if (!png.startsWith(kSignature)) return std::nullopt;
  PdfImageData image;
  bool headerRead = false;
  for (qsizetype at = kSignature.size(); at + 12 <= png.size();) {
    uint32_t length = bigEndian32(png, at);
    if (length > static_cast<uint32_t>(png.size() - at - 12)) return std::nullopt;  // truncated chunk
    QByteArray type = png.mid(at + 4, 4);
    qsizetype data = at + 8;
    if (type == "IHDR" && length >= 13) {
      image.width = static_cast<int>(bigEndian32(png, data));
      image.height = static_cast<int>(bigEndian32(png, data + 4));
      auto depth = static_cast<uchar>(png[data + 8]), colorType = static_cast<uchar>(png[data + 9]);
      auto interlace = static_cast<uchar>(png[data + 12]);
      if (depth != 8 || interlace != 0 || (colorType != 0 && colorType != 2)) return std::nullopt;
      image.colorSpace = colorType == 0 ? PdfImageData::ColorSpace::Gray : PdfImageData::ColorSpace::RGB;
      headerRead = true;
    } else if (type == "PLTE" || type == "tRNS") {
      return std::nullopt;  // transparency or a palette: not plain samples
    } else if (type == "IDAT") {
      image.data.append(png.constData() + data, length);
    } else if (type == "IEND") {
      break;
    }
    at = data + length + 4;  // past the CRC
  }
  if (!headerRead || image.data.isEmpty() || QSize(image.width, image.height) != pixels) return std::nullopt;
  image.filter = PdfImageData::Filter::FlatePNGRows;
  return image;
}

// A JPEG of the expected pixel size with one (grey) or three (YCbCr) components.
std::optional<PdfImageData> fromJpeg(const QByteArray& jpeg, QSize pixels) {
  if (!jpeg.startsWith("\xff\xd8")) return std::nullopt;
  for (qsizetype at = 2; at + 4 <= jpeg.size();) {
    if (static_cast<uchar>(jpeg[at]) != 0xff) return std::nullopt;
    auto marker = static_cast<uchar>(jpeg[at + 1]);
    qsizetype length = (static_cast<uchar>(jpeg[at + 2]) << 8) | static_cast<uchar>(jpeg[at + 3]);
    bool startOfFrame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (startOfFrame) {
      if (at + 10 > jpeg.size()) return std::nullopt;
      int height = (static_cast<uchar>(jpeg[at + 5]) << 8) | static_cast<uchar>(jpeg[at + 6]);
      int width = (static_cast<uchar>(jpeg[at + 7]) << 8) | static_cast<uchar>(jpeg[at + 8]);
      int components = static_cast<uchar>(jpeg[at + 9]);
      if ((components != 1 && components != 3) || QSize(width, height) != pixels) return std::nullopt;
      PdfImageData image;
      image.width = width;
      image.height = height;
      image.colorSpace = components == 1 ? PdfImageData::ColorSpace::Gray : PdfImageData::ColorSpace::RGB;
      image.filter = PdfImageData::Filter::DCT;
      image.data = jpeg;
      return image;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// The pixels themselves, grey when the image is grey, transparent areas on white.
PdfImageData fromPixels(const QImage& bitmap) {
  bool gray = bitmap.isGrayscale();
  QImage rows;
  if (gray) {
    rows = bitmap.convertToFormat(QImage::Format_Grayscale8);
  } else {
    QImage flat(bitmap.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, bitmap);
    rows = std::move(flat);
  }
  PdfImageData image;
  image.width = rows.width();
  image.height = rows.height();
  image.colorSpace = gray ? PdfImageData::ColorSpace::Gray : PdfImageData::ColorSpace::RGB;
  qsizetype rowBytes = static_cast<qsizetype>(image.width) * image.components();
  QByteArray samples;
  samples.reserve(rowBytes * image.height);
  // QImage pads rows to 4 bytes; the PDF wants them packed.
  for (int y = 0; y < rows.height(); ++y)
    samples.append(reinterpret_cast<const char*>(rows.constScanLine(y)), rowBytes);
  image.data = qCompress(samples, 6).mid(4);  // qCompress puts the length before the zlib data
  image.filter = PdfImageData::Filter::Flate;
  return image;
}

std::shared_ptr<SmartPDFPage> pageShowing(const PdfImageData& data, QSizeF points) {
  PdfPage page = PdfDocument::create()->insertImagePage(data, points.width(), points.height(), 0);
  if (!page.isValid()) return nullptr;
  return SmartPDFPage::wrapping(std::move(page));
}

bool usable(const SmartImage& image) {
  return image.hasBitmap() && image.pointSize().width() > 0 && image.pointSize().height() > 0;
}

}  // namespace

std::shared_ptr<SmartPDFPage> SmartPDFPage::fromImage(const SmartImage& image) {
  if (!usable(image)) return nullptr;
  return pageShowing(fromPixels(image.bitmap()), image.pointSize());
}

std::shared_ptr<SmartPDFPage> SmartPDFPage::fromImage(const SmartImage& image, const QByteArray& encoded) {
  if (!usable(image)) return nullptr;
  QSize pixels = image.bitmap().size();
  std::optional<PdfImageData> data = fromPng(encoded, pixels);
  if (!data) data = fromJpeg(encoded, pixels);
  if (!data) data = fromPixels(image.bitmap());
  return pageShowing(*data, image.pointSize());
}

}  // namespace qd
