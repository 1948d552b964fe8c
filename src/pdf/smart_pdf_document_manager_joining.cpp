// The composite edits of the page manager: inserting the pages of another document and
// moving pages. Each is one undo group of the single-page edits, run silently and ended by
// one content-changed notification.

#include <cmath>
#include <cstdio>
#include <set>

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "pdf/embedded_image.h"
#include "pdf/smart_pdf_document_manager.h"
#include "platform/store/undo_manager.h"

namespace qd {

namespace {

// Sidecar pages carry scans of 300 pixels per inch: 72 / 300 points per pixel.
constexpr double kSidecarPointsPerPixel = 0.24;

std::optional<SmartImage> imageOf(const EmbeddedImage& embedded) {
  if (embedded.kind == EmbeddedImage::Kind::raw) {
    const QImage& bitmap = embedded.decoded.image;
    return SmartImage(bitmap, QSizeF(std::floor(bitmap.width() * kSidecarPointsPerPixel),
                                     std::floor(bitmap.height() * kSidecarPointsPerPixel)));
  }
  QImage bitmap = QImage::fromData(embedded.encoded);
  if (bitmap.isNull()) return std::nullopt;
  // The resolution the file states, 72 dpi when it states none.
  double dotsPerPoint = bitmap.dotsPerMeterX() > 0 ? bitmap.dotsPerMeterX() * 0.0254 / 72 : 1;
  double pointsHigh = bitmap.dotsPerMeterY() > 0 ? bitmap.height() / (bitmap.dotsPerMeterY() * 0.0254 / 72)
                                                 : bitmap.height();
  return SmartImage(bitmap, QSizeF(bitmap.width() / dotsPerPoint, pointsHigh));
}

}  // namespace

void SmartPDFDocumentManagerGeneric::silentGroup(const std::function<void()>& edits) {
  ++silent;
  if (undoManager) undoManager->beginUndoGrouping();
  edits();
  if (undoManager) undoManager->endUndoGrouping();
  --silent;
  didChangeDocument();
}

std::optional<std::pair<std::shared_ptr<SmartPDFPage>, SmartPDFPageMeta>> SmartPDFDocumentManagerGeneric::sidecarPage(
    const SmartPDFPage& source) {
  std::optional<EmbeddedImage> last;
  std::optional<PDFReadError> error =
      extractImages(source.pdfPage(), [&](const EmbeddedImage& image, const QString&) { last = image; });
  if (error) {
    LumoLogger::log().warn(QStringLiteral("Problem extracting images ") + error->description());
    return std::nullopt;
  }
  if (!last) return std::nullopt;
  std::optional<SmartImage> image = imageOf(*last);
  if (!image) return std::nullopt;
  SmartPDFPageMeta meta;
  meta.originalImage = *image;
  std::shared_ptr<SmartPDFPage> page = last->kind == EmbeddedImage::Kind::jpg
                                           ? SmartPDFPage::fromImage(*image, last->encoded)
                                           : SmartPDFPage::fromImage(*image);
  if (!page) return std::nullopt;
  return std::make_pair(std::move(page), std::move(meta));
}

std::vector<QString> SmartPDFDocumentManagerGeneric::insert(SmartPDFDocument& document, int64_t index) {
  LumoLogger::log().trace(QStringLiteral("Insert document at: %1").arg(index));
  std::vector<QString> ids;
  runOnMainSync([&] {
    bool sidecar = document.userInfo().contains(QStringLiteral("sidecar"));
    int64_t position = index == -1 ? pdfDoc_->pageCount() : index;
    if (position < 0 || position > pdfDoc_->pageCount()) {
      std::printf("Tried to insert a page out of index: %lld\n", static_cast<long long>(position));
      std::fflush(stdout);
      return;
    }
    // A snapshot: inserting moves the pages out of the source document.
    std::vector<std::shared_ptr<SmartPDFPage>> sources = document.pages();
    silentGroup([&] {
      for (const std::shared_ptr<SmartPDFPage>& source : sources) {
        if (!source) continue;
        if (sidecar) {
          // A scan that gives no page (unreadable, too small to show) leaves the page itself.
          auto rebuilt = sidecarPage(*source);
          if (rebuilt) {
            ids.push_back(rebuilt->second.id);
            _insert(rebuilt->first, position, std::move(rebuilt->second));
            ++position;
            continue;
          }
        }
        SmartPDFPageMeta meta;
        meta.originalPage = source;
        ids.push_back(meta.id);
        _insert(source, position, std::move(meta));
        ++position;
      }
    });
  });
  return ids;
}

std::vector<QString> SmartPDFDocumentManagerGeneric::append(SmartPDFDocument& document) {
  return insert(document, -1);
}

void SmartPDFDocumentManagerGeneric::movePages(const std::vector<int64_t>& positions, int64_t destination) {
  silentGroup([&] {
    // Taking a position twice would remove a second, different page.
    std::vector<int64_t> distinct;
    std::set<int64_t> seen;
    for (int64_t position : positions) {
      if (seen.insert(position).second) distinct.push_back(position);
    }
    std::vector<std::pair<std::shared_ptr<SmartPDFPage>, std::optional<SmartPDFPageMeta>>> taken;
    int64_t landing = destination;
    for (int64_t position : distinct) {
      taken.emplace_back(page(position), meta(position));
      // Only pages that go away below the destination shift it; a position out of range removes nothing.
      if (taken.back().first && position < destination) --landing;
    }
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) _remove(*it);
    for (auto& [movedPage, movedMeta] : taken) {
      if (!movedPage || !movedMeta) continue;
      SmartPDFPageMeta copy = *movedMeta;
      if (!copy.originalImage) copy.originalPage = movedPage;
      _insert(movedPage, landing, std::move(copy));
      ++landing;
    }
  });
}

}  // namespace qd
