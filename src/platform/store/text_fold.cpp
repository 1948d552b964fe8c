#include "platform/store/text_fold.h"

#include <algorithm>

namespace qd {
namespace {

bool isAscii(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

QString withoutCombiningMarks(const QString& text) {
  QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString result;
  result.reserve(decomposed.size());
  for (qsizetype i = 0; i < decomposed.size(); ++i) {
    char32_t codePoint = decomposed.at(i).unicode();
    qsizetype width = 1;
    if (decomposed.at(i).isHighSurrogate() && i + 1 < decomposed.size()) {
      codePoint = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
      width = 2;
    }
    if (QChar::category(codePoint) != QChar::Mark_NonSpacing) result.append(decomposed.mid(i, width));
    i += width - 1;
  }
  // Recompose what stays (a Hangul syllable, for instance) so equal texts fold equal.
  return result.normalized(QString::NormalizationForm_C);
}

}  // namespace

QString foldText(const QString& text, int options) {
  if (options == kFoldNone || text.isEmpty()) return text;
  if (isAscii(text)) return (options & kFoldCase) ? text.toLower() : text;
  QString folded = (options & kFoldDiacritics) ? withoutCombiningMarks(text) : text;
  return (options & kFoldCase) ? folded.toCaseFolded() : folded;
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
