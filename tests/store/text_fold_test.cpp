#include "platform/store/text_fold.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

constexpr int kCaseAndDiacritics = kFoldCase | kFoldDiacritics;

struct FoldCase {
  const char16_t* text;
  int options;
  const char16_t* folded;
};

TEST(TextFoldTest, FoldsCaseAndDiacriticsAsAsked) {
  const FoldCase cases[] = {
      {u"Rechnung NR. 12", kCaseAndDiacritics, u"rechnung nr. 12"},
      {u"Rechnung NR. 12", kFoldDiacritics, u"Rechnung NR. 12"},
      {u"Müller & Söhne", kCaseAndDiacritics, u"muller & sohne"},
      {u"Müller & Söhne", kFoldCase, u"müller & söhne"},
      {u"Müller & Söhne", kFoldDiacritics, u"Muller & Sohne"},
      {u"MÜLLER", kFoldNone, u"MÜLLER"},
      // Simple case folding: ß stays one letter.
      {u"Straße", kCaseAndDiacritics, u"straße"},
      {u"STRASSE", kCaseAndDiacritics, u"strasse"},
      {u"Straße", kFoldDiacritics, u"Straße"},
      {u"Ærøskøbing Łódź", kCaseAndDiacritics, u"ærøskøbing łodz"},
      {u"Crème brûlée", kCaseAndDiacritics, u"creme brulee"},
      // A base letter followed by a combining mark folds as its precomposed form does.
      {u"Mu\u0308ller", kCaseAndDiacritics, u"muller"},
      {u"Mu\u0308ller", kFoldCase, u"mu\u0308ller"},
      {u"\u212B ngstr\u00F6m", kCaseAndDiacritics, u"a ngstrom"},
      {u"Ελλάδα", kCaseAndDiacritics, u"ελλαδα"},
      {u"\uD55C\uAE00", kCaseAndDiacritics, u"\uD55C\uAE00"},
      {u"", kCaseAndDiacritics, u""},
  };
  for (const FoldCase& c : cases)
    EXPECT_EQ(foldText(QString::fromUtf16(c.text), c.options), QString::fromUtf16(c.folded))
        << QString::fromUtf16(c.text).toStdString() << " / " << c.options;
}

// Texts of Latin letters fold by a table of single characters, others by normalization of the
// whole text: a Greek letter beside each tabled character sends it down the second way, and
// both ways must agree.
TEST(TextFoldTest, LatinTextsFoldAsTheWholeTextFolds) {
  const QString greek = QString::fromUtf16(u"\u0391");
  for (int options : {int{kFoldCase}, int{kFoldDiacritics}, kCaseAndDiacritics}) {
    for (char16_t c = 0x41; c <= 0x17F; ++c) {
      const QString text = QString(QChar(c)) + "x" + QChar(c);
      EXPECT_EQ(foldText(text + greek, options), foldText(text, options) + foldText(greek, options))
          << "U+" << std::hex << int(c) << " / " << options;
    }
  }
}

}  // namespace
}  // namespace qd
