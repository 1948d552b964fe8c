// Text recognition of bitmaps over Tesseract: the words of an image with their boxes in
// pixels and the confidence of the line each stands in.
//
// Thread-safe: every thread recognises with an engine of its own, made on first use and
// kept for the thread's later calls (loading the language data takes longer than
// recognising a simple page). recognizeAll spreads several images over the global
// thread pool.

#ifndef QUILLDESK_PLATFORM_OCR_TEXT_RECOGNIZER_H_
#define QUILLDESK_PLATFORM_OCR_TEXT_RECOGNIZER_H_

#include <QImage>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace qd {

enum class OcrLevel {
  Fast,      // the image as it comes
  Accurate,  // images under 300 dpi are enlarged to 300 dpi first, where Tesseract reads best
};

struct OcrSettings {
  // Tesseract language names joined by "+", for example "deu+eng" (see ocr_languages.h).
  QString languages = QStringLiteral("eng");
  OcrLevel level = OcrLevel::Fast;
  // Lets the language's word lists steer the reading; without them every word is read as
  // it looks.
  bool languageCorrection = false;
};

struct OcrWord {
  QString text;
  QRect box;                    // pixels of the image, origin top left
  double lineConfidence = 0;    // 0...1, the same for every word of a line
};

struct OcrResult {
  QSize imageSize;  // pixels
  std::vector<OcrWord> words;  // lines in reading order, words left to right within a line
};

struct OcrError {
  QString message;
};

class TextRecognizer {
 public:
  // The words of the image. dpi is the image's resolution (pixels per inch), which helps
  // Tesseract judge the size of the print; 0 when unknown. An error for a null image, a
  // language whose data cannot be loaded, or a failed recognition.
  static std::optional<OcrResult> recognize(const QImage& image, double dpi, const OcrSettings& settings,
                                            OcrError* error = nullptr);

  struct Page {
    QImage image;
    double dpi = 0;
  };
  // The pages recognised side by side, one result per page in the same order (none where
  // recognition failed). Blocks the calling thread until all are done.
  static std::vector<std::optional<OcrResult>> recognizeAll(const std::vector<Page>& pages,
                                                            const OcrSettings& settings);
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_OCR_TEXT_RECOGNIZER_H_
