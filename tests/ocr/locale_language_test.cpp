// Without a chosen recognition language the user's own is read, with English beside it.
// The scan case needs a German locale: CTest runs it once more under LANG=de_DE.UTF-8.

#include <gtest/gtest.h>

#include "import/ocr/qy_vision_ocr.h"
#include "platform/kit/user_defaults.h"
#include "platform/ocr/ocr_languages.h"
#include "receipt_image.h"

namespace qd {
namespace {

TEST(OcrLocaleLanguage, TheLocalesLanguageAndEnglishWithoutASetting) {
  const std::pair<QLocale, const char*> cases[] = {
      {QLocale(QLocale::German, QLocale::Germany), "deu+eng"},
      {QLocale(QLocale::German, QLocale::Austria), "deu+eng"},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), "eng"},
      {QLocale::c(), "eng"},
      {QLocale(QLocale::Swahili), "eng"},  // no data installed for it
  };
  for (const auto& [locale, languages] : cases)
    EXPECT_EQ(defaultTesseractLanguages(locale), languages) << locale.name().toStdString();
}

TEST(OcrLocaleLanguage, AGermanScanIsReadInGermanUnderAGermanLocale) {
  if (QLocale::system().language() != QLocale::German) GTEST_SKIP() << "needs LANG=de_DE.UTF-8";
  ASSERT_FALSE(UserDefaults::standard().contains(QStringLiteral("VisionLanguage")));
  const test::Receipt receipt = test::drawReceipt(
      {QStringLiteral("Gartenstraße 12"), QStringLiteral("50667 Köln"), QStringLiteral("Fällig am 15.03.2024")});
  std::optional<SmartFoundPage> page;
  ASSERT_TRUE(
      qyVisionOCR::perform(SmartImage(receipt.image, receipt.pointSize),
                           [&](std::optional<SmartFoundPage> found, std::optional<OcrError>) { page = found; }));
  ASSERT_TRUE(page);
  const QString text = page->text(true);
  // English alone reads "Gartenstrafse" and "Koln".
  for (const char* word : {"Gartenstraße", "Köln"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();
}

}  // namespace
}  // namespace qd
