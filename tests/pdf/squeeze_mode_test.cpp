/*
 * Checks the list of compression presets: the built-in entries, their replacement by a JSON list
 * from the user defaults, and the encoding of a single mode. The list is shared by the whole
 * process, so the fixture saves it before each test and puts it back afterwards. Stored JSON takes
 * the real route: it is written to a defaults file under its key and read by
 * `readStoredDefinitions`, which either replaces the whole list or leaves it alone.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/json.h"
#include "pdf/smart_pdf_squeeze_mode.h"
#include "platform/kit/user_defaults.h"
#include "test_pdfs.h"

namespace qd {
namespace {

// Each test starts from the built-in list and leaves it behind.
class SqueezeModes : public ::testing::Test {
 protected:
  // `presets()` is kept by value, so that `TearDown` can restore the list after a test has
  // replaced or emptied it.
  void SetUp() override { saved_ = SmartPDFSqueezeMode::presets(); }
  void TearDown() override { SmartPDFSqueezeMode::setPresets(saved_); }

  // Stores the text as "SqueezeModeDefinitions" and reads it as the defaults set-up does.
  void readStored(const QByteArray& json) {
    // The file lies in the fixture's own folder. A second call in the same test overwrites the
    // value, so only the last text is read.
    UserDefaults defaults(dir_.filePath("defaults.ini"));
    defaults.setValue(QStringLiteral("SqueezeModeDefinitions"), Value(json));
    SmartPDFSqueezeMode::readStoredDefinitions(defaults);
  }

  // `extra` goes in after the last comma, so it must be bare key and value pairs without braces. A
  // caller that passes its own must supply "colors" and "method" too, unless leaving one out is
  // the point.
  static QByteArray mode(const char* id, const char* extra = R"("colors":"colors","method":"best")") {
    return QByteArray(R"({"id":")") + id + R"(","title":"T","dpi":100,"quality":40,)" + extra + "}";
  }

  SmartPDFSqueezeModeList saved_;
  QTemporaryDir dir_;
};

TEST_F(SqueezeModes, BuiltInPresetsAreFoundByTheirExactId) {
  std::shared_ptr<SmartPDFSqueezeMode> medium = SmartPDFSqueezeMode::preset("medium");
  ASSERT_TRUE(medium);
  EXPECT_EQ(medium->dpi, 144);
  EXPECT_EQ(medium->quality, 50);
  EXPECT_EQ(medium->title, "Medium Compression");
  // The lookup respects case, so a capital letter finds nothing.
  EXPECT_EQ(SmartPDFSqueezeMode::preset("Medium"), nullptr);

  struct Expected {
    const char* id;
    int64_t dpi, quality;
  };
  const Expected table[] = {{"strong", 72, 25}, {"medium", 144, 50}, {"low", 300, 75}};
  SmartPDFSqueezeModeList presets = SmartPDFSqueezeMode::presets();
  ASSERT_EQ(presets.size(), 3u);
  // The comparison goes by index, so the order from strong to low is fixed as well as the values.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(presets[i]->id(), table[i].id);
    EXPECT_EQ(presets[i]->dpi, table[i].dpi);
    EXPECT_EQ(presets[i]->quality, table[i].quality);
    EXPECT_EQ(presets[i]->colors, SmartPDFSqueezeColors::colors);
    EXPECT_EQ(presets[i]->method, SmartPDFSqueezeMethod::best);
  }
}

TEST_F(SqueezeModes, AStoredListWithOneBadElementIsRejectedWhole) {
  // Where a list has two elements, the first is valid. Skipping just the bad one would leave a
  // list of one, which the size check below would catch.
  const QByteArray bad[] = {
      "[" + mode("a") + "," + mode("b", R"("colors":"colors")") + "]",                 // no "method"
      "[" + mode("a") + "," + mode("b", R"("colors":"sepia","method":"best")") + "]",  // no such colour case
      R"([{"id":"a","title":"T","dpi":1.5,"quality":40,"colors":"colors","method":"best"}])",  // no integer
      R"({"id":"a"})",                                                                         // no array
      "not json",
  };
  for (const QByteArray& json : bad) {
    test::LogCapture log;
    readStored(json);
    EXPECT_TRUE(log.contains(kLogWarning, "Squeeze mode read error: ")) << json.toStdString();
    // The built-in three are still there: everything is decoded before the list is replaced.
    EXPECT_EQ(SmartPDFSqueezeMode::presets().size(), 3u) << json.toStdString();
    EXPECT_TRUE(SmartPDFSqueezeMode::preset("medium"));
  }
}

TEST_F(SqueezeModes, AStoredListReplacesTheBuiltInOnesWhole) {
  readStored("[" + mode("x") + "," + mode("x", R"("colors":"graytones","method":"original","dpi":200)") +
             "]");
  SmartPDFSqueezeModeList presets = SmartPDFSqueezeMode::presets();
  ASSERT_EQ(presets.size(), 2u);  // both kept, the same id twice
  // With the same id twice the lookup gives the first one; its dpi of 100 comes from `mode`.
  EXPECT_EQ(SmartPDFSqueezeMode::preset("x"), presets[0]);
  EXPECT_EQ(SmartPDFSqueezeMode::preset("x")->dpi, 100);
  EXPECT_EQ(presets[1]->colors, SmartPDFSqueezeColors::graytones);
  EXPECT_EQ(SmartPDFSqueezeMode::preset("medium"), nullptr);

  // An empty array is a valid list. It clears the presets and does not bring the built-in ones
  // back.
  readStored("[]");
  EXPECT_TRUE(SmartPDFSqueezeMode::presets().empty());
  EXPECT_EQ(SmartPDFSqueezeMode::preset("x"), nullptr);
}

TEST_F(SqueezeModes, WithoutStoredDefinitionsTheListStays) {
  UserDefaults defaults(dir_.filePath("empty.ini"));
  // No value under the key is different from a stored "[]": the list is left untouched.
  SmartPDFSqueezeMode::readStoredDefinitions(defaults);
  EXPECT_EQ(SmartPDFSqueezeMode::presets().size(), 3u);
}

TEST_F(SqueezeModes, EqualityIsTheId) {
  // `a` and `b` differ in everything but the id, `a` and `c` in nothing but the id, so no other
  // field can take part in the comparison.
  SmartPDFSqueezeMode a(72, 10, SmartPDFSqueezeColors::colors, SmartPDFSqueezeMethod::best, "same", "A");
  SmartPDFSqueezeMode b(300, 90, SmartPDFSqueezeColors::blackAndWhite, SmartPDFSqueezeMethod::original,
                        "same", "B");
  SmartPDFSqueezeMode c(72, 10, SmartPDFSqueezeColors::colors, SmartPDFSqueezeMethod::best, "other", "A");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
}

TEST_F(SqueezeModes, EncodingGivesTheSixKeysAndDecodesToAnEqualMode) {
  std::shared_ptr<SmartPDFSqueezeMode> low = SmartPDFSqueezeMode::preset("low");
  Value encoded = low->encode();
  // The stable form sorts the keys by name, which makes an exact text comparison possible. The
  // colours and the method are written as their case names, not as numbers.
  EXPECT_EQ(
      stableJSONString(encoded),
      R"({"colors":"colors","dpi":300,"id":"low","method":"best","quality":75,"title":"Low Compression"})");
  // Goes through real JSON bytes, so the numbers must still count as integers after parsing; a
  // fraction such as 1.5 is rejected above.
  std::shared_ptr<SmartPDFSqueezeMode> decoded =
      SmartPDFSqueezeMode::decode(*parseJSON(stableJSONBytes(encoded)));
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(*decoded == *low);
  EXPECT_EQ(decoded->title, low->title);
  EXPECT_EQ(decoded->dpi, 300);
  EXPECT_EQ(decoded->quality, 75);
  EXPECT_EQ(decoded->colors, low->colors);
  EXPECT_EQ(decoded->method, low->method);
  // Other keys are ignored.
  EXPECT_TRUE(
      SmartPDFSqueezeMode::decode(*parseJSON(mode("y", R"("colors":"colors","method":"best","more":1)"))));
}

}  // namespace
}  // namespace qd
