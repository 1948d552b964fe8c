// Image optimisation: making the image of a page smaller by a squeeze mode (redrawn at the
// mode's resolution when finer, then encoded as PNG and as JPEG, the smaller wins), and
// the image of a page that text recognition reads. Nothing here throws: a failure gives
// the unchanged image or none, and the reason is logged. Any thread.

#ifndef QUILLDESK_PDF_IMAGE_OPTIMIZATION_H_
#define QUILLDESK_PDF_IMAGE_OPTIMIZATION_H_

#include <QByteArray>
#include <QSizeF>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "pdf/smart_image.h"
#include "pdf/smart_pdf_squeeze_mode.h"

namespace qd {

class PdfPage;
class SmartPDFPage;
struct SmartPDFPageMeta;

enum class SmartImageMetaMode { undefined, png, jpg, jpg2000, tiff };
QString caseName(SmartImageMetaMode mode);

struct SmartImageMeta {
  // Marks an image that was not encoded, so that any real PDF size compares smaller.
  static constexpr int64_t kNotEncoded = std::numeric_limits<int64_t>::max();

  SmartImage image;
  int64_t count = kNotEncoded;  // bytes of the chosen encoding
  SmartImageMetaMode mode = SmartImageMetaMode::undefined;
  // The chosen encoding itself, for embedding without encoding again; empty when
  // nothing was encoded.
  QByteArray data;
};

// Which encoding an optimised image keeps: JPEG only when strictly smaller than PNG.
SmartImageMetaMode smallerEncoding(qsizetype pngBytes, qsizetype jpgBytes);

// The page rendered at the mode's dpi, then optimised; none (logged) when it cannot be
// rendered, and none without a mode.
std::optional<SmartImageMeta> optimizeImage(const PdfPage& page,
                                            const std::shared_ptr<SmartPDFSqueezeMode>& squeeze);
// Without a mode the image unchanged, not encoded. Otherwise redrawn at the mode's dpi when
// its own resolution is greater, and encoded as PNG and as JPEG at quality / 100: JPEG wins
// only when strictly smaller. The point size stays.
SmartImageMeta optimizeImage(const SmartImage& image, const std::shared_ptr<SmartPDFSqueezeMode>& squeeze);

// The image redrawn at dpi pixels per inch (high-quality interpolation, no alpha), of the
// same point size. The image unchanged when no bitmap of the target size can be made.
SmartImage smartImageTransform(const SmartImage& image, int64_t dpi);

// What text recognition reads for a page edit state: its original image turned by the
// user's rotation, else its original page rendered (smartOCRImage of the page) turned by
// it; none (logged) without either. The page itself is not changed.
std::optional<SmartImage> smartOCRImage(const SmartPDFPageMeta& meta);
// The page as shown, fitted into a square of side max(media width, media height, 1024)
// × 300 / 72 points with one pixel per point.
SmartImage smartOCRImage(const SmartPDFPage& page);
// The side of that square.
double smartOCRSide(QSizeF mediaSize);

// The same pixels standing for another point size; the image itself without a bitmap.
SmartImage imageToSize(const SmartImage& image, QSizeF points);
// The image reduced in point size to fit paper of the size in millimetres, turned to the
// image's orientation; the image itself when it fits (to the nearest percent).
SmartImage imageFittingPaper(const SmartImage& image, double widthMM, double heightMM);
QSizeF scaledSize(QSizeF size, double from, double to);

}  // namespace qd

#endif  // QUILLDESK_PDF_IMAGE_OPTIMIZATION_H_
