// Images, scans and PDFs without a usable text layer turned into PDFs whose first pages
// carry an invisible layer of the recognised words. The import step for images and for
// PDFs whose own text is too poor.
//
// Runs on the import operation's thread and blocks it; page edits hop to the main thread
// as the page manager does them. Recognition of the first pages runs side by side.

#ifndef QUILLDESK_IMPORT_OCR_IMAGE_TO_PDF_H_
#define QUILLDESK_IMPORT_OCR_IMAGE_TO_PDF_H_

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace qd {

// How far a conversion is: units of 100 per page, done and in all. Cancelled from any
// thread; the conversion then stops before its next page.
struct ConversionProgress {
  std::atomic<int64_t> totalUnitCount = 0;
  std::atomic<int64_t> completedUnitCount = 0;
  std::atomic<bool> cancelled = false;
};

// At most this many pages, the first ones, are given a recognised text layer.
constexpr int kRecognisedPagesAtMost = 3;

// The PDF of the bytes of type uti (a MIME type name):
// - an image becomes one page per frame (every page of a multi-page TIFF), shown upright
//   as its orientation says, a JPEG file embedded as it is (turned by the page), every other
//   image without loss; images of more than 150 million pixels are refused;
// - a PDF keeps its pages.
// The first pages are recognised and carry the words found as their text layer.
// None for a type that is neither PDF nor image, for image bytes that do not decode and
// when cancelled. A PDF that cannot be opened (encrypted, broken) comes back as it was,
// unrecognised, with a warning: its bytes stay the document's file.
// failure, when given, learns why an image was refused ("The image is too large ..."); it
// stays empty for bytes that merely do not decode. notice, when given, learns that a PDF was
// kept unrecognised, for the caller to say with the item's name; without it that is a warning.
std::optional<QByteArray> convertToPDF(const QByteArray& data, const QString& uti,
                                       ConversionProgress* progress = nullptr, QString* failure = nullptr,
                                       QString* notice = nullptr);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_OCR_IMAGE_TO_PDF_H_
