// Turns the regular-expression syntax the application's patterns are written in (ICU's,
// as the recognisers' templates assume) into PCRE2's, which QRegularExpression compiles.
//
// What differs and is translated: a set nested in a character class is a union there
// ("[[0-9]x]" is "[0-9x]"); with comments and white space allowed, white space inside a
// character class is ignored as well; "\uhhhh" and "\Uhhhhhhhh" name code points. Nested
// negated sets and the set operators "&&" and "--" have no PCRE2 form and are left as
// written (such a pattern then fails to compile or means something else).
// The translation adds and removes no capturing group.

#ifndef QUILLDESK_FOUNDATION_REGEX_SYNTAX_H_
#define QUILLDESK_FOUNDATION_REGEX_SYNTAX_H_

#include <QString>

namespace qd {

enum class RegexWhitespace { Significant, Ignored };

QString pcrePatternFromIcu(const QString& pattern, RegexWhitespace whitespace);

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_REGEX_SYNTAX_H_
