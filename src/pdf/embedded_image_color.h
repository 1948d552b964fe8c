// Internal to the embedded-image reader: the colour spaces of image objects and the
// decoding of samples into 8-bit gray or RGB. Errors are thrown as RawDecodingError.

#ifndef QUILLDESK_PDF_EMBEDDED_IMAGE_COLOR_H_
#define QUILLDESK_PDF_EMBEDDED_IMAGE_COLOR_H_

#include <qpdf/QPDFObjectHandle.hh>

#include <QByteArray>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "pdf/embedded_image.h"

namespace qd::embedded {

struct ColorSpace {
  enum class Family { gray, rgb, cmyk, indexed, icc, lab };
  Family family = Family::gray;
  int components = 1;
  // Indexed: the base space; ICCBased: the alternate, when there is one.
  std::shared_ptr<const ColorSpace> base;
  int highIndex = 0;
  QByteArray lookup;  // (highIndex + 1) entries of the base's components, checked
  std::array<double, 4> range{-100, 100, -100, 100};  // Lab: a and b

  bool outputIsGray() const;
  // The range of each component's values, as a Decode array without one gives them.
  std::vector<double> defaultDecode(int bitsPerComponent) const;
  // Component values (in the space's own units) to one gray byte or three RGB bytes.
  void convert(const double* values, uint8_t* out) const;
};

ColorSpace colorSpace(QPDFObjectHandle object);

// Every element as a number; none when an element is no number.
std::optional<std::vector<double>> numbers(QPDFObjectHandle array);

// The bytes a row of samples takes: whole bytes, rounded up. None when a size is not
// positive or the image is above the pixel cap.
std::optional<int64_t> bytesPerRow(int64_t width, int64_t height, int bitsPerComponent, int components);

// The samples (at least bytesPerRow × height bytes, checked by the caller) as an image.
DecodedImage decodeSamples(const QByteArray& samples, int width, int height, int bitsPerComponent,
                           const ColorSpace& space, const std::optional<std::vector<double>>& decode);

// The stream's data through its general filters (Flate, LZW, ASCII, run length), stopping
// once more than limit bytes came out (*tooLong then set). None when a filter cannot be
// applied (CCITT, JBIG2, damage) or the limit was passed.
std::optional<QByteArray> boundedStreamData(QPDFObjectHandle stream, int64_t limit, bool* tooLong = nullptr);

// The JPEG's own component count from its frame header; 0 when it has none.
int jpegComponents(const QByteArray& jpeg);

}  // namespace qd::embedded

#endif  // QUILLDESK_PDF_EMBEDDED_IMAGE_COLOR_H_
