#include "import/ocr/image_to_pdf.h"

#include "foundation/logger.h"
#include "import/ocr/qy_vision_ocr.h"
#include "pdf/image_optimization.h"
#include "pdf/smart_pdf_document_manager.h"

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

// One page per frame. A JPEG file is one frame and goes into its page as it is.
bool addImagePages(SmartPDFDocumentManagerGeneric& manager, const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  bool isJPEG = reader.format() == "jpeg";
  // Qt's TIFF reader moves to the next page only once the pages were counted.
  int frames = std::max(reader.imageCount(), 1);
  int added = 0;
  for (int i = 0; i < frames; ++i) {
    if (i > 0 && !reader.jumpToNextImage()) break;
    QImage frame = reader.read();
    if (frame.isNull()) break;
    SmartImage image = withPointSize(std::move(frame));
    std::shared_ptr<SmartPDFPage> page =
        isJPEG ? SmartPDFPage::fromImage(image, data) : SmartPDFPage::fromImage(image);
    if (!page) continue;
    SmartPDFPageMeta meta;
    meta.originalImage = image;
    manager.insert(page, kAfterLastPage, std::move(meta));
    ++added;
  }
  if (added == 0) LumoLogger::log().warn(QStringLiteral("Image cannot be decoded: ") + reader.errorString());
  return added > 0;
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

std::optional<QByteArray> convertToPDF(const QByteArray& data, const QString& uti, ConversionProgress* given) {
  SmartPDFDocumentManagerGeneric manager;
  ConversionProgress own;
  ConversionProgress& progress = given ? *given : own;

  QMimeType type = QMimeDatabase().mimeTypeForName(uti);
  if (!type.isValid()) return std::nullopt;
  if (type.inherits(QStringLiteral("application/pdf"))) {
    std::shared_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(data);
    if (!document) {
      // Writing the empty document instead would lose the file the user imported.
      LumoLogger::log().warn(QStringLiteral("PDF cannot be opened; it is kept as it is, without recognised text"));
      return data;
    }
    manager.setOriginalBytes(data.size());
    manager.resetPagesMeta(std::move(document));
    manager.setDocumentBytes(manager.originalBytes());
  } else if (isImageType(type)) {
    if (!addImagePages(manager, data)) return std::nullopt;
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
    pages.push_back({meta, inPagePoints(*image, meta)});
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
  return manager.dataRepresentation(false);
}

}  // namespace qd
