// Text recognition with the installed Tesseract data, on receipts whose words and places
// the tests know because they drew them.

#include "import/ocr/qy_vision_ocr.h"
#include "ocr_defaults.h"
#include "platform/ocr/ocr_languages.h"
#include "receipt_image.h"
#include "test_pdfs.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

using test::Receipt;

// Runs one recognition and returns its page, or nothing when none ran. An error reported by the
// recogniser fails the test here, so callers only look at the page.
std::optional<SmartFoundPage> recognised(const SmartImage& image, bool* performed = nullptr) {
  std::optional<SmartFoundPage> result;
  int calls = 0;
  // The callback writes to locals of this function, so perform has to call it before it returns.
  bool ran = qyVisionOCR::perform(image, [&](std::optional<SmartFoundPage> page, std::optional<OcrError> error) {
    ++calls;
    EXPECT_FALSE(error);
    result = std::move(page);
  });
  // One call when recognition ran and none when it was refused: a second call, or a refusal that
  // still reports, fails here.
  EXPECT_EQ(calls, ran ? 1 : 0);
  if (performed) *performed = ran;
  return result;
}

// With the size in points passed along, the boxes come back in points and can be compared with the
// drawn ones directly.
SmartImage scanOf(const Receipt& receipt) { return SmartImage(receipt.image, receipt.pointSize); }

// The first item with that text, or null. The pointer leads into the page, which has to outlive
// it, and the page must have its items set.
const SmartFoundItem* itemWithText(const SmartFoundPage& page, const QString& text) {
  for (const SmartFoundItem& item : *page.items) {
    if (item.text == text) return &item;
  }
  return nullptr;
}

// An ASSERT in here only leaves this helper: the words after a missing one go unchecked, and the
// calling test carries on.
void expectFoundWhereDrawn(const SmartFoundPage& page, const Receipt& receipt, const QStringList& words) {
  for (const QString& text : words) {
    const SmartFoundItem* item = itemWithText(page, text);
    ASSERT_TRUE(item) << "not recognised: " << text.toStdString() << "\n" << page.text(true).toStdString();
    QRectF found = item->box->rect().value();
    QRectF drawn = test::drawnWord(receipt, text).box;
    // Two points are a good 8 pixels at 300 dpi, against letters set at 58 pixels.
    EXPECT_NEAR(found.left(), drawn.left(), 2) << text.toStdString();
    EXPECT_NEAR(found.top(), drawn.top(), 2) << text.toStdString();
    EXPECT_NEAR(found.right(), drawn.right(), 2) << text.toStdString();
    EXPECT_NEAR(found.bottom(), drawn.bottom(), 2) << text.toStdString();
  }
}

TEST(TextRecognition, GermanReceiptGivesItsWordsAtTheirPlaces) {
  // Has to be a named variable: the destructor removes the preferences, so a temporary would take
  // them away before recognition starts.
  auto german = test::germanRecognition();
  Receipt receipt = test::drawReceipt(test::germanReceiptLines());
  std::optional<SmartFoundPage> page = recognised(scanOf(receipt));
  ASSERT_TRUE(page && page->items);
  // The page is measured in the points of the image, 300 × 360, not in its 1250 × 1500 pixels.
  EXPECT_EQ(page->size, SmartFoundSize::fromSize(receipt.pointSize));
  EXPECT_FALSE(page->fonts);
  EXPECT_FALSE(page->dpi);
  expectFoundWhereDrawn(*page, receipt, {"Müller", "Straße", "12,50", "€"});
  // Words in reading order: the first line first, left to right.
  EXPECT_EQ(page->items->at(0).text, "Bäckerei");
  EXPECT_EQ(page->items->at(1).text, "Müller");
}

TEST(TextRecognition, WordsOfALineShareItsConfidence) {
  Receipt receipt = test::drawReceipt({QStringLiteral("Total 12,50 EUR")});
  std::optional<SmartFoundPage> page = recognised(scanOf(receipt));
  ASSERT_TRUE(page && page->items);
  ASSERT_EQ(page->items->size(), 3u) << page->text(true).toStdString();
  QStringList texts;
  for (const SmartFoundItem& item : *page->items) {
    texts << *item.text;
    ASSERT_TRUE(item.cf);
    EXPECT_GT(*item.cf, 0.5);
    EXPECT_LE(*item.cf, 1.0);
    EXPECT_EQ(item.cf, page->items->at(0).cf);
    EXPECT_FALSE(item.font || item.bl);
  }
  EXPECT_EQ(texts, QStringList({"Total", "12,50", "EUR"}));
}

// Looking up a word's box by its text would give both "12" the place of the first one. The test
// therefore asks that the second start to the right of where the first ends; drawnWord can't help
// here, as it returns the first match as well.
TEST(TextRecognition, RepeatedWordsHaveTheBoxesOfTheirOwnPlaces) {
  Receipt receipt = test::drawReceipt({QStringLiteral("12   x   12   =   144")});
  std::optional<SmartFoundPage> page = recognised(scanOf(receipt));
  ASSERT_TRUE(page && page->items);
  std::vector<QRectF> twelves;
  for (const SmartFoundItem& item : *page->items) {
    if (item.text == "12") twelves.push_back(*item.box->rect());
  }
  ASSERT_EQ(twelves.size(), 2u) << page->text(true).toStdString();
  EXPECT_GT(twelves[1].left(), twelves[0].right());
}

TEST(TextRecognition, ImageWithoutTextGivesAnEmptyPageOfItsSize) {
  // 600 pixels on 144 points are 300 dpi, the same resolution as the drawn receipts.
  QImage blank(600, 400, QImage::Format_RGB32);
  blank.fill(Qt::white);
  bool performed = false;
  std::optional<SmartFoundPage> page = recognised(SmartImage(blank, QSizeF(144, 96)), &performed);
  EXPECT_TRUE(performed);
  // A page without items in its list is a result; no page at all means that nothing was
  // recognised. The two must stay apart.
  ASSERT_TRUE(page);
  EXPECT_EQ(page->size, SmartFoundSize::fromSize({144, 96}));
  ASSERT_TRUE(page->items);
  EXPECT_TRUE(page->items->empty());
}

TEST(TextRecognition, ImageWithoutBitmapIsNotRecognised) {
  // Starts as true so that the check below proves it was set to false.
  bool performed = true;
  EXPECT_FALSE(recognised(SmartImage(QImage(), QSizeF(100, 100)), &performed));
  EXPECT_FALSE(performed);
}

TEST(TextRecognition, TransparentImagesAreReadOverWhite) {
  Receipt receipt = test::drawReceipt({QStringLiteral("Quittung")});
  // Black print on a transparent ground, as screenshots and some PNGs come.
  QImage transparent = receipt.image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < transparent.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(transparent.scanLine(y));
    // Darkness becomes opacity and the colour is black throughout: white paper (255) gets alpha 0,
    // print (0) gets 255, a soft edge of 200 gets 55 and is 200 again over white. A reader that
    // dropped the alpha would see nothing but black. Writing QRgb values needs the 32-bit format
    // chosen above.
    for (int x = 0; x < transparent.width(); ++x) row[x] = qRgba(0, 0, 0, 255 - qGray(row[x]));
  }
  std::optional<SmartFoundPage> page = recognised(SmartImage(transparent, receipt.pointSize));
  ASSERT_TRUE(page && page->items);
  ASSERT_EQ(page->items->size(), 1u);
  EXPECT_EQ(page->items->at(0).text, "Quittung");
}

TEST(TextRecognition, AccurateLevelReadsCoarseScansInTheirOwnPoints) {
  auto settings = test::ScopedDefaults{{QStringLiteral("VisionLanguage"), Value(QStringLiteral("de-DE"))},
                                       {QStringLiteral("VisionBest"), Value(true)}};
  Receipt receipt = test::drawReceipt(test::germanReceiptLines());
  // A scan at 100 dpi of the same receipt: a third of the pixels each way.
  QImage coarse = receipt.image.scaled(receipt.image.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::optional<SmartFoundPage> page = recognised(SmartImage(coarse, receipt.pointSize));
  ASSERT_TRUE(page && page->items);
  expectFoundWhereDrawn(*page, receipt, {"Müller", "Straße"});
}

TEST(TextRecognition, PagesRecognisedSideBySideGiveWhatEachGivesAlone) {
  // The empty image in the middle must leave a gap at its own index and not move the second
  // receipt up.
  std::vector<SmartImage> images{scanOf(test::drawReceipt({QStringLiteral("Erste Seite")})), SmartImage(),
                                 scanOf(test::drawReceipt({QStringLiteral("Zweite Seite")}))};
  std::vector<std::optional<SmartFoundPage>> pages = qyVisionOCR::performAll(images);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_FALSE(pages[1]);
  for (size_t i : {0u, 2u}) {
    ASSERT_TRUE(pages[i]);
    // Compares whole pages, boxes and confidence included, with those of a run on its own.
    EXPECT_EQ(pages[i], recognised(images[i]));
  }
}

TEST(TextRecognition, SettingsComeFromTheUserDefaults) {
  struct Case {
    // The list only refers to its elements. They live as long as the array below because its
    // braces initialise it directly; copied into a container, the cases would outlive them.
    std::initializer_list<std::pair<QString, Value>> defaults;
    QString languages;
    OcrLevel level;
    bool correction;
  };
  const Case cases[] = {
      // Keys the user never set read as the settings panes show them: guess and best on.
      {{}, "eng", OcrLevel::Accurate, false},
      {{{"VisionLanguage", Value(QStringLiteral("de-DE"))}}, "deu+eng", OcrLevel::Accurate, false},
      {{{"VisionLanguage", Value(QStringLiteral("de-DE"))}, {"VisionGuessLanguage", Value(false)},
        {"VisionBest", Value(false)}},
       "deu", OcrLevel::Fast, false},
      {{{"VisionLanguage", Value(QStringLiteral("de-AT"))}, {"VisionGuessLanguage", Value(true)}}, "deu+eng",
       OcrLevel::Accurate, false},
      {{{"VisionLanguage", Value(QStringLiteral("xx-YY"))}, {"VisionLangCorrection", Value(true)}}, "eng",
       OcrLevel::Accurate, true},
  };
  for (const Case& c : cases) {
    // Made anew in each round and removed at its end, so no case sees the keys of the one before.
    test::ScopedDefaults defaults(c.defaults);
    // Guessing adds English to the chosen language, but not twice: "de-DE" gives "deu+eng", no
    // language gives plain "eng". An unknown code ends at "eng" as well.
    OcrSettings settings = qyVisionOCR::currentSettings();
    EXPECT_EQ(settings.languages, c.languages);
    EXPECT_EQ(settings.level, c.level) << c.languages.toStdString();
    EXPECT_EQ(settings.languageCorrection, c.correction) << c.languages.toStdString();
  }
}

// Case and region don't matter, except that the script decides for Chinese. A Tesseract name
// passes through unchanged. An unknown code gives an empty name here; the fallback to English
// belongs to tesseractLanguagesFor.
TEST(TextRecognition, LanguageCodesMapToTesseractNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"en-US", "eng"}, {"en-GB", "eng"}, {"de-DE", "deu"}, {"de", "deu"},         {"DE-ch", "deu"},
      {"fr-CA", "fra"}, {"zh-Hant", "chi_tra"}, {"zh-Hans", "chi_sim"}, {"deu", "deu"}, {"xx-YY", ""},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(tesseractLanguageName(code), name) << code;
}

// Languages are listed by their codes with region, not by Tesseract's names, and need the English
// and German data installed. "osd" is Tesseract's data for orientation and script, which can't
// read text.
TEST(TextRecognition, AvailableLanguagesAreTheInstalledOnes) {
  QStringList languages = qyVisionOCR::availableLanguages();
  EXPECT_TRUE(languages.contains("en-US"));
  EXPECT_TRUE(languages.contains("de-DE"));
  EXPECT_FALSE(languages.contains("osd"));
}

TEST(TextRecognition, MissingLanguageDataFallsBackToEnglishWithAWarning) {
  // Has to exist before the call whose warning it collects.
  test::LogCapture log;
  EXPECT_EQ(tesseractLanguagesFor("xx-YY", true), "eng");
  EXPECT_TRUE(log.contains(kLogWarning, "xx-YY"));
}

}  // namespace
}  // namespace qd
