// An image as a PDF image XObject holds it: pixel size, colour space and the encoded
// samples with the filter that decodes them. The bytes go into the PDF as they are, so an
// image encoded once (a JPEG, the zlib data of a PNG) is embedded without re-encoding.

#ifndef QUILLDESK_PLATFORM_PDFKIT_PDF_IMAGE_H_
#define QUILLDESK_PLATFORM_PDFKIT_PDF_IMAGE_H_

#include <QByteArray>

namespace qd {

struct PdfImageData {
  enum class ColorSpace { Gray, RGB };
  enum class Filter {
    DCT,          // a baseline or progressive JPEG file
    Flate,        // zlib data of the rows, 8 bits per component, no predictor
    FlatePNGRows  // zlib data of PNG-filtered rows (a PNG's IDAT data), 8 bits per component
  };
  int width = 0, height = 0;  // pixels
  ColorSpace colorSpace = ColorSpace::RGB;
  Filter filter = Filter::Flate;
  QByteArray data;

  int components() const { return colorSpace == ColorSpace::Gray ? 1 : 3; }
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_PDFKIT_PDF_IMAGE_H_
