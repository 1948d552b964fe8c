// The images embedded in a page: the image objects named in the page's own resources,
// each handed over as the JPEG or JPEG 2000 bytes stored in the file (jpg) or as an image
// decoded here from its samples and colour space (raw). The page manager rebuilds the
// pages of sidecar documents from them.
//
// The PDF is outside input: sizes are checked and a pixel cap applies before any sample
// is decompressed, decompression stops shortly after the size the image needs, and every
// refused image is logged and skipped while the walk goes on.
//
// Any thread; the page's document is locked for the whole walk.

#ifndef QUILLDESK_PDF_EMBEDDED_IMAGE_H_
#define QUILLDESK_PDF_EMBEDDED_IMAGE_H_

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

#include "platform/pdfkit/pdf_page.h"

namespace qd {

// Images with more pixels are refused before their samples are decoded: an A4 page
// scanned at 600 dpi has 35 million.
constexpr int64_t kMaxEmbeddedImagePixels = 64LL * 1000 * 1000;

// An image decoded from its samples, as 8-bit gray or RGB, with the layout of the samples
// it came from.
struct DecodedImage {
  QImage image;  // Format_Grayscale8 or Format_RGB888
  int bitsPerComponent = 0;
  int components = 0;  // of the colour space
  int64_t bytesPerRow = 0;
};

struct EmbeddedImage {
  enum class Kind { jpg, raw };
  Kind kind = Kind::jpg;
  QByteArray encoded;   // jpg: the stored bytes, JPEG or JPEG 2000
  DecodedImage decoded;  // raw
};

// Why a page could not be walked.
struct PDFReadError {
  enum class Case { couldNotOpenPage, couldNotGetPageReference, couldNotOpenPageDictionary, couldNotReadResources, cannotCopyData };
  Case error = Case::couldNotGetPageReference;
  int page = 0;  // couldNotOpenPage only
  QString description() const;
};

// Why one image could not be decoded.
struct RawDecodingError {
  enum class Case {
    noColorSpace,
    unkownColorSpace,
    cannotConstructImage,
    cannotReadSize,
    cannotReadBitsPerComponent,
    corruptColorSpace,
    noLookupTable
  };
  Case error = Case::cannotConstructImage;
  std::optional<QStringList> filters;  // noColorSpace
  QString name;                        // unkownColorSpace
  QString description() const;
};

// The error of one image of the walk, as logged ("Error " and this).
using EmbeddedImageFailure = std::variant<PDFReadError, RawDecodingError>;
QString describe(const EmbeddedImageFailure& failure);

// Calls the handler once per image of the page's own /Resources /XObject, in the order of
// that dictionary, with the image and its resource name. A failing image is logged at
// warning level and skipped; the onFailure callback, when given, hears of it as well. The
// walk's own failure (no page, no own resources) is answered, the handler then not called.
using EmbeddedImageHandler = std::function<void(const EmbeddedImage& image, const QString& name)>;
using EmbeddedImageFailureHandler = std::function<void(const QString& name, const EmbeddedImageFailure& failure)>;
std::optional<PDFReadError> extractImages(const PdfPage& page, const EmbeddedImageHandler& handler,
                                          const EmbeddedImageFailureHandler& onFailure = {});

}  // namespace qd

#endif  // QUILLDESK_PDF_EMBEDDED_IMAGE_H_
