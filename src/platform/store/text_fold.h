// Folding of text for the comparison options of predicates: [c] ignores case, [d] ignores
// diacritics ("Müller" and "muller" are equal under [cd]).
//
// The in-memory evaluator, the SQL function of the store and the full-text index all fold
// through this one function, so a query gives the same rows whichever of them answers it.
// Thread-safe.

#ifndef QUILLDESK_PLATFORM_STORE_TEXT_FOLD_H_
#define QUILLDESK_PLATFORM_STORE_TEXT_FOLD_H_

#include <QString>

namespace qd {

enum TextFoldOption : int {
  kFoldNone = 0,
  kFoldCase = 1,        // [c]
  kFoldDiacritics = 2,  // [d]
};

// Diacritics: canonical decomposition with the combining marks dropped. Case: Unicode
// case folding. Plain ASCII takes a fast path with the same result.
QString foldText(const QString& text, int options);

// -1, 0 or 1 by code point, the order in which SQLite compares UTF-8 text. (QString's own
// comparison orders UTF-16 units, which puts characters beyond the BMP elsewhere.)
int compareCodePoints(const QString& a, const QString& b);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_TEXT_FOLD_H_
