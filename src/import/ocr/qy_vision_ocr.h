// qyVisionOCR: text recognition of one image as found content, one item per word with
// its box in the image's points (origin top left) and the confidence of its line. The
// image-to-PDF conversion calls it for the pages it gives a text layer; the OCR settings
// list its languages. The settings ("VisionLanguage", "VisionGuessLanguage",
// "VisionBest", "VisionLangCorrection") are read from the user defaults at every call.
//
// Recognition runs synchronously on the calling thread (never the main thread during
// imports); any thread may call, each recognises with an engine of its own.

#ifndef QUILLDESK_IMPORT_OCR_QY_VISION_OCR_H_
#define QUILLDESK_IMPORT_OCR_QY_VISION_OCR_H_

#include "pdf/found_content.h"
#include "pdf/smart_image.h"
#include "platform/ocr/text_recognizer.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qd {

class qyVisionOCR {
 public:
  using CompletionBlock = std::function<void(std::optional<SmartFoundPage> page, std::optional<OcrError> error)>;

  // True when the recogniser ran: the completion has then been called with the page
  // (the image's point size and its words) before perform returns. False, without a call
  // of the completion, for an image without bitmap or when recognition failed.
  static bool perform(const SmartImage& image, const CompletionBlock& completionBlock);
  // The images recognised side by side with the same settings; per image its page, or
  // none where perform would have answered false.
  static std::vector<std::optional<SmartFoundPage>> performAll(const std::vector<SmartImage>& images);

  // The language codes (BCP-47, "de-DE") whose recognition data is installed.
  static QStringList availableLanguages();

  // The recognition settings the user defaults ask for now.
  static OcrSettings currentSettings();
  // The found page of a recognition of an image of this point size: pixel boxes scaled
  // to points.
  static SmartFoundPage foundPage(const OcrResult& result, QSizeF pointSize);
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_OCR_QY_VISION_OCR_H_
