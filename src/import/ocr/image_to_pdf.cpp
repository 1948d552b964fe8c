#include "import/ocr/image_to_pdf.h"

#include "foundation/logger.h"
#include "import/ocr/qy_vision_ocr.h"
#include "pdf/image_optimization.h"
#include "pdf/smart_pdf_document_manager.h"
#include "uikit/localize.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeDatabase>

#include <algorithm>

namespace qd {

namespace {

constexpr int64_t kUnitsPerPage = 100;
constexpr int64_t kAfterLastPage = -1;

// The image's own resolution, 72 dpi when it states none.
SmartImage withPointSize(QImage image) {
  double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 72 / 0.0254;
  double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : dpmX;
  QSizeF points(image.width() * 72 / (dpmX * 0.0254), image.height() * 72 / (dpmY * 0.0254));
  return SmartImage(std::move(image), points);
}

// Qt refuses to decode more than 128 MB by default, less than an A4 page at 600 dpi. Intake
// takes what scanners and phones make, and still refuses the few kilobytes of a PNG that
// would unpack to gigabytes.
constexpr qint64 kMostImagePixels = 150'000'000;
constexpr int kImageAllocationLimitMB = 600;  // the largest image of 4-byte pixels

// The turn that EXIF orientation asks for, in degrees clockwise; none for the mirrored ones.
std::optional<int> clockwiseTurn(QImageIOHandler::Transformations transformation) {
  switch (transformation) {
    case QImageIOHandler::TransformationNone: return 0;
    case QImageIOHandler::TransformationRotate90: return 90;
    case QImageIOHandler::TransformationRotate180: return 180;
    case QImageIOHandler::TransformationRotate270: return 270;
    default: return std::nullopt;
  }
}

// The pixels upright as the transformation says (mirror and flip first, then the turn).
QImage upright(QImage image, QImageIOHandler::Transformations transformation) {
  if (transformation == QImageIOHandler::TransformationNone) return image;
  image = image.mirrored(transformation & QImageIOHandler::TransformationMirror,
                         transformation & QImageIOHandler::TransformationFlip);
  if (transformation & QImageIOHandler::TransformationRotate90) image = image.transformed(QTransform().rotate(90));
  return image;
}

// One page per frame, shown upright. A JPEG file is one frame and goes into its page as it
// is: its orientation becomes the page's turn, which the recognition follows like a turn of
// the user's. Other images are turned in their pixels. Nothing when pages were added; else
// the reason an image was refused, or the empty text for bytes that do not decode.
std::optional<QString> addImagePages(SmartPDFDocumentManagerGeneric& manager, const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(kImageAllocationLimitMB);
  reader.setAutoTransform(false);
  bool isJPEG = reader.format() == "jpeg";
  // Qt's TIFF reader moves to the next page only once the pages were counted.
  int frames = std::max(reader.imageCount(), 1);
  int added = 0;
  for (int i = 0; i < frames; ++i) {
    if (i > 0 && !reader.jumpToNextImage()) break;
    const QSize size = reader.size();  // from the header, before anything is unpacked
    if (size.isValid() && qint64(size.width()) * size.height() > kMostImagePixels) {
      LumoLogger::log().warn(QStringLiteral("Image of %1 x %2 pixels refused").arg(size.width()).arg(size.height()));
      return localize(QStringLiteral("The image is too large to import (%1 × %2 pixels)."))
          .arg(size.width())
          .arg(size.height());
    }
    QImage frame = reader.read();
    if (frame.isNull()) break;
    const QImageIOHandler::Transformations transformation = reader.transformation();
    const std::optional<int> turn = clockwiseTurn(transformation);
    const bool keepBytes = isJPEG && turn;
    SmartImage image = withPointSize(keepBytes ? std::move(frame) : upright(std::move(frame), transformation));
    std::shared_ptr<SmartPDFPage> page =
        keepBytes ? SmartPDFPage::fromImage(image, data) : SmartPDFPage::fromImage(image);
    if (!page) continue;
    SmartPDFPageMeta meta;
    meta.originalImage = image;
    if (keepBytes && *turn != 0) {
      page->pdfPage().setRotation(*turn);
      meta.rotation = *turn;
    }
    manager.insert(page, kAfterLastPage, std::move(meta));
    ++added;
  }
  if (added > 0) return std::nullopt;
  LumoLogger::log().warn(QStringLiteral("Image cannot be decoded: ") + reader.errorString());
  return QString();
}

// Recognition reads print as well at 300 dpi as at any finer resolution, in a quarter of
// the time and memory of a 600 dpi scan.
constexpr double kRecognitionDpi = 300;
constexpr double kFinestRecognitionDpi = 400;

SmartImage forRecognition(const SmartImage& image) {
  const double dpi = image.smartDPI();
  if (!(dpi > kFinestRecognitionDpi) || !image.hasBitmap()) return image;
  const QSize pixels = (QSizeF(image.bitmap().size()) * (kRecognitionDpi / dpi)).toSize();
  return SmartImage(image.bitmap().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), image.pointSize());
}

// A rendering of a PDF page counts its pixels as points; measured in the page's own points
// instead it tells the recogniser the true resolution of the print.
SmartImage inPagePoints(const SmartImage& image, const SmartPDFPageMeta& meta) {
  if (meta.originalImage || !meta.originalPage) return image;
  QSizeF shown = meta.originalPage->pdfPage().displayedMediaSize();
  QSizeF own = image.pointSize();
  double longest = std::max(own.width(), own.height());
  if (!(longest > 0)) return image;
  return imageToSize(image, own * (std::max(shown.width(), shown.height()) / longest));
}

struct PageToRecognise {
  SmartPDFPageMeta meta;
  SmartImage image;
};

bool isImageType(const QMimeType& type) {
  const auto isImage = [](const QString& name) { return name.startsWith(QLatin1String("image/")); };
  const QStringList ancestors = type.allAncestors();
  return isImage(type.name()) || std::any_of(ancestors.begin(), ancestors.end(), isImage);
}

}  // namespace

std::optional<QByteArray> convertToPDF(const QByteArray& data, const QString& uti, ConversionProgress* given,
                                       QString* failure, QString* notice) {
  SmartPDFDocumentManagerGeneric manager;
  ConversionProgress own;
  ConversionProgress& progress = given ? *given : own;

  QMimeType type = QMimeDatabase().mimeTypeForName(uti);
  if (!type.isValid()) return std::nullopt;
  const bool isPdf = type.inherits(QStringLiteral("application/pdf"));
  if (isPdf) {
    std::shared_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(data);
    if (!document) {
      // Writing the empty document instead would lose the file the user imported.
      const QString kept = QStringLiteral("PDF cannot be opened; it is kept as it is, without recognised text");
      LumoLogger::log().log(kept, notice ? kLogInfo : kLogWarning);
      if (notice) *notice = kept;
      return data;
    }
    manager.setOriginalBytes(data.size());
    manager.resetPagesMeta(std::move(document));
    manager.setDocumentBytes(manager.originalBytes());
  } else if (isImageType(type)) {
    if (std::optional<QString> refused = addImagePages(manager, data)) {
      if (failure) *failure = *refused;
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }

  std::vector<SmartPDFPageMeta> snapshot = manager.pagesMeta();
  progress.totalUnitCount = static_cast<int64_t>(snapshot.size()) * kUnitsPerPage;
  // The first pages that can be recognised, recognised side by side, then put in place one
  // by one as the manager wants its edits.
  std::vector<PageToRecognise> pages;
  int64_t processed = 0;
  for (const SmartPDFPageMeta& meta : snapshot) {
    if (static_cast<int>(pages.size()) + processed >= kRecognisedPagesAtMost) break;
    std::optional<SmartImage> image = smartOCRImage(meta);
    if (!image) {
      ++processed;  // handled, without a layer
      continue;
    }
    pages.push_back({meta, forRecognition(inPagePoints(*image, meta))});
  }
  progress.completedUnitCount = processed * kUnitsPerPage;
  if (progress.cancelled) return std::nullopt;
  std::vector<SmartImage> images;
  for (const PageToRecognise& page : pages) images.push_back(page.image);
  std::vector<std::optional<SmartFoundPage>> found = qyVisionOCR::performAll(images);

  for (size_t i = 0; i < pages.size(); ++i) {
    if (progress.cancelled) return std::nullopt;
    int64_t position = manager.index(pages[i].meta.id);
    if (position == SmartPDFDocumentManagerGeneric::kNotFound || position >= manager.pdfDoc()->pageCount()) continue;
    if (!found[i]) {  // recognition failed: the page stays as it is
      progress.completedUnitCount = ++processed * kUnitsPerPage;
      continue;
    }
    SmartPDFPageMeta meta = *manager.meta(position);
    meta.foundPage = found[i];
    meta.textRotation = meta.originalPageRotation + meta.rotation;
    // The page as it is with the words added: what the edit state would produce anew, but a
    // JPEG the page embeds stays as it came.
    std::shared_ptr<SmartPDFPage> page = manager.page(position)->clone();
    page->setFoundPage(meta.foundPage);
    page->setTextRotation(meta.textRotation);
    manager.replace(position, page, meta, true);
    progress.completedUnitCount = ++processed * kUnitsPerPage;
  }
  std::optional<QByteArray> written = manager.dataRepresentation(false);
  if (!written && isPdf) {
    // A damaged PDF that cannot be written again (no page tree) stays the file as it came.
    LumoLogger::log().warn(QStringLiteral("PDF cannot be written again; it is kept as it is, without recognised text"));
    return data;
  }
  return written;
}

}  // namespace qd
