#include "platform/store/text_fold.h"

#include <algorithm>
#include <array>

namespace qd {
namespace {

// Beyond ASCII up to the end of Latin Extended-A (the umlauts, ß, the accented letters of
// European languages): none of these decomposes into more than a starter and nonspacing marks,
// and none composes with a neighbour, so a text of them and ASCII folds character by character
// to exactly what the whole text folds to. Such texts take a table instead of normalization.
constexpr char16_t kLastTabled = 0x017F;

QString withoutCombiningMarks(const QString& text) {
  QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString result;
  result.reserve(decomposed.size());
  for (qsizetype i = 0; i < decomposed.size(); ++i) {
    const QChar unit = decomposed.at(i);
    if (unit.unicode() < 0x80) {
      result.append(unit);
      continue;
    }
    char32_t codePoint = unit.unicode();
    if (unit.isHighSurrogate() && i + 1 < decomposed.size()) {
      codePoint = QChar::surrogateToUcs4(unit, decomposed.at(i + 1));
      if (QChar::category(codePoint) != QChar::Mark_NonSpacing) result.append(unit).append(decomposed.at(i + 1));
      ++i;
      continue;
    }
    if (QChar::category(codePoint) != QChar::Mark_NonSpacing) result.append(unit);
  }
  // Recompose what stays (a Hangul syllable, for instance) so equal texts fold equal.
  return result.normalized(QString::NormalizationForm_C);
}

QString foldByNormalization(const QString& text, int options) {
  QString folded = (options & kFoldDiacritics) ? withoutCombiningMarks(text) : text;
  return (options & kFoldCase) ? folded.toCaseFolded() : folded;
}

// The fold of each tabled character alone, for each set of options.
using FoldTable = std::array<QString, kLastTabled + 1>;
const FoldTable& foldTable(int options) {
  static const std::array<FoldTable, 4> tables = [] {
    std::array<FoldTable, 4> made;
    for (int set = 1; set < 4; ++set)
      for (char16_t c = 0x80; c <= kLastTabled; ++c) made[set][c] = foldByNormalization(QString(QChar(c)), set);
    return made;
  }();
  return tables[options & (kFoldCase | kFoldDiacritics)];
}

QString foldTabled(const QString& text, int options) {
  const FoldTable& table = foldTable(options);
  const bool caseless = options & kFoldCase;
  QString result;
  result.reserve(text.size() + 8);
  for (QChar c : text) {
    const char16_t unit = c.unicode();
    if (unit >= 0x80) result.append(table[unit]);
    else result.append(caseless && unit >= 'A' && unit <= 'Z' ? QChar(unit + ('a' - 'A')) : c);
  }
  return result;
}

}  // namespace

QString foldText(const QString& text, int options) {
  if (options == kFoldNone || text.isEmpty()) return text;
  char16_t highest = 0;
  for (QChar c : text) highest = std::max(highest, c.unicode());
  if (highest < 0x80) return (options & kFoldCase) ? text.toLower() : text;
  if (highest <= kLastTabled) return foldTabled(text, options);
  return foldByNormalization(text, options);
}

int compareCodePoints(const QString& a, const QString& b) {
  qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    QChar x = a.at(i), y = b.at(i);
    if (x == y) continue;
    // A surrogate (D800-DFFF) stands for a code point above every BMP character.
    auto rank = [](QChar c) { return c.isSurrogate() ? 0x10000 + c.unicode() : int(c.unicode()); };
    return rank(x) < rank(y) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace qd
