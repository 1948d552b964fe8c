/*
 * Turns the words recognised in an image into found content measured in points. The settings are
 * built from the user defaults, the recogniser answers with boxes in pixels, and foundPage scales
 * them to the image's point size. A single image reports through its completion, a batch returns
 * one slot per image; both build their pages with foundPage, so their coordinates agree.
 */
#include "import/ocr/qy_vision_ocr.h"

#include "foundation/logger.h"
#include "foundation/recognition_defaults.h"
#include "platform/kit/user_defaults.h"
#include "platform/ocr/ocr_languages.h"

namespace qd {

OcrSettings qyVisionOCR::currentSettings() {
  const UserDefaults& defaults = UserDefaults::standard();
  OcrSettings settings;
  const auto flag = [&defaults](const QString& key) {
    return defaults.boolValue(key, recognitionFallback(key).toBool());
  };
  settings.languages = tesseractLanguagesFor(
      defaults.stringValue(kVisionLanguageKey, recognitionFallback(kVisionLanguageKey).toString()),
      flag(kVisionGuessLanguageKey));
  settings.level = flag(kVisionBestKey) ? OcrLevel::Accurate : OcrLevel::Fast;
  settings.languageCorrection = flag(kVisionLangCorrectionKey);
  return settings;
}

SmartFoundPage qyVisionOCR::foundPage(const OcrResult& result, QSizeF pointSize) {
  // Exact factors: cutting the point size to whole numbers first would shift the words of
  // an image of 841.9 points height by up to a point.
  double sx = pointSize.width() / result.imageSize.width();
  double sy = pointSize.height() / result.imageSize.height();
  std::vector<SmartFoundItem> items;
  items.reserve(result.words.size());
  for (const OcrWord& word : result.words) {
    // An image of 1240 x 1754 pixels shown at 595.2 x 841.92 points gives 0.48 for both factors,
    // so a word at x = 100 pixels lands at 48 points.
    SmartFoundBox box{word.box.x() * sx, word.box.y() * sy, word.box.width() * sx, word.box.height() * sy};
    SmartFoundItem item = SmartFoundItem::make(word.text, box);
    // The recogniser's confidence is taken per line, so the words of one line share the same
    // value.
    item.cf = word.lineConfidence;
    items.push_back(std::move(item));
  }
  SmartFoundPage page;
  page.size = SmartFoundSize::fromSize(pointSize);
  page.items = std::move(items);
  return page;
}

bool qyVisionOCR::perform(const SmartImage& image, const CompletionBlock& completionBlock) {
  LumoLogger::log().info(QStringLiteral("Apple Vision OCR: start"));
  if (!image.hasBitmap()) return false;
  OcrError error;
  std::optional<OcrResult> result = TextRecognizer::recognize(image.bitmap(), image.smartDPI(), currentSettings(), &error);
  if (!result) {
    LumoLogger::log().warn(QStringLiteral("Apple Vision OCR error after perform ") + error.message);
    return false;
  }
  LumoLogger::log().info(QStringLiteral("Apple Vision OCR: found items.length = %1").arg(result->words.size()));
  completionBlock(foundPage(*result, image.pointSize()), std::nullopt);
  LumoLogger::log().info(QStringLiteral("Apple Vision OCR: end"));
  return true;
}

std::vector<std::optional<SmartFoundPage>> qyVisionOCR::performAll(const std::vector<SmartImage>& images) {
  std::vector<TextRecognizer::Page> pages;
  pages.reserve(images.size());
  // A page is pushed for an image without a bitmap too, so that index i means the same image in
  // pages, results and found.
  for (const SmartImage& image : images) pages.push_back({image.bitmap(), image.smartDPI()});
  // The settings are read once for the batch: a change of the user defaults while it runs cannot
  // split it between two languages or levels.
  std::vector<std::optional<OcrResult>> results = TextRecognizer::recognizeAll(pages, currentSettings());
  std::vector<std::optional<SmartFoundPage>> found(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // A page that was not recognised leaves its slot empty instead of shortening the list.
    if (results[i]) found[i] = foundPage(*results[i], images[i].pointSize());
  }
  return found;
}

QStringList qyVisionOCR::availableLanguages() {
  QStringList codes;
  for (const QString& name : installedTesseractLanguages()) codes << languageCodeForTesseract(name);
  return codes;
}

}  // namespace qd
