/*
 * Rewrites a pattern in a single pass from left to right, without building a syntax tree. One
 * Translator serves one call: its methods share the read position pos_ and the output out_, and
 * each copying method leaves pos_ just behind what it consumed. Escapes, comments and character
 * classes are taken as whole units, so a bracket inside a quoted or commented part is not mistaken
 * for syntax.
 */
#include "foundation/regex_syntax.h"

namespace qd {

namespace {

class Translator {
 public:
  Translator(const QString& pattern, RegexWhitespace whitespace)
      : in_(pattern), ignoreWhitespace_(whitespace == RegexWhitespace::Ignored) {}

  QString run() {
    out_.reserve(in_.size());
    while (pos_ < in_.size()) {
      const QChar c = in_[pos_];
      if (c == u'\\') {
        copyEscape();
      } else if (c == u'[') {
        ++pos_;
        out_ += u'[';
        copyClassBody();
      } else if (ignoreWhitespace_ && c == u'#') {
        copyUntilAfter(u'\n');
      } else if (in_.mid(pos_, 3) == u"(?#") {
        copyUntilAfter(u')');
      } else {
        out_ += c;
        ++pos_;
      }
    }
    return out_;
  }

 private:
  // After the opening "[" (and the caller's "["), up to and including the closing "]".
  // Nested sets are unions: their members join the enclosing class.
  void copyClassBody() {
    // Only an outer class can arrive here with "^": the caller does not flatten a nested set that
    // begins with it.
    if (pos_ < in_.size() && in_[pos_] == u'^') out_ += in_[pos_++];
    while (pos_ < in_.size()) {
      const QChar c = in_[pos_];
      if (c == u'\\') {
        copyEscape();
      } else if (c == u']') {
        out_ += c;
        ++pos_;
        return;
      } else if (c == u'[' && pos_ + 1 < in_.size() && in_[pos_ + 1] == u':') {
        copyUntilAfter(u']');  // a named class such as [:alpha:], the same in both
      } else if (c == u'[' && pos_ + 1 < in_.size() && in_[pos_ + 1] != u'^') {
        ++pos_;
        flattenNestedSet();
      } else if (ignoreWhitespace_ && c.isSpace()) {
        // PCRE2's extended mode keeps white space inside a class, so it is dropped here. An
        // escaped space goes through copyEscape and stays.
        ++pos_;
      } else {
        out_ += c;
        ++pos_;
      }
    }
  }

  // The members of a nested set without its brackets; the closing "]" is dropped.
  void flattenNestedSet() {
    // In "[[0-9]x]" the recursion writes "0-9]", the chop leaves "[0-9", and the outer loop adds
    // "x]". The length check keeps an unclosed set that wrote nothing from removing an escaped "]"
    // of the enclosing class.
    const qsizetype start = out_.size();
    copyClassBody();
    if (out_.size() > start && out_.back() == u']') out_.chop(1);
  }

  void copyEscape() {
    const QChar next = pos_ + 1 < in_.size() ? in_[pos_ + 1] : QChar();
    if ((next == u'u' && hasHexDigits(pos_ + 2, 4)) || (next == u'U' && hasHexDigits(pos_ + 2, 8))) {
      const int digits = next == u'u' ? 4 : 8;
      out_ += QStringLiteral("\\x{") + in_.mid(pos_ + 2, digits) + u'}';
      pos_ += 2 + digits;
    } else if (next == u'Q') {
      // Quoted text is copied whole, as a "[" in it is literal. Without "\E" the quotation runs to
      // the end of the pattern.
      const qsizetype end = in_.indexOf(QStringLiteral("\\E"), pos_ + 2);
      const qsizetype stop = end < 0 ? in_.size() : end + 2;
      out_ += in_.mid(pos_, stop - pos_);
      pos_ = stop;
    } else if (pos_ + 2 < in_.size() && in_[pos_ + 2] == u'{' && QStringLiteral("pPxN").contains(next)) {
      copyUntilAfter(u'}');
    } else {
      // A lone backslash at the end copies just itself. pos_ then lands one past the end, which
      // the "<" tests of the loops tolerate.
      out_ += in_.mid(pos_, 2);
      pos_ += 2;
    }
  }

  bool hasHexDigits(qsizetype from, int count) const {
    if (from + count > in_.size()) return false;
    for (qsizetype i = from; i < from + count; ++i) {
      const char16_t c = in_[i].unicode();
      if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    }
    return true;
  }

  void copyUntilAfter(QChar end) {
    const qsizetype found = in_.indexOf(end, pos_ + 1);
    const qsizetype stop = found < 0 ? in_.size() : found + 1;
    out_ += in_.mid(pos_, stop - pos_);
    pos_ = stop;
  }

  // A reference, so the pattern must outlive the Translator; the temporary in pcrePatternFromIcu
  // meets this.
  const QString& in_;
  const bool ignoreWhitespace_;
  qsizetype pos_ = 0;
  QString out_;
};

}  // namespace

QString pcrePatternFromIcu(const QString& pattern, RegexWhitespace whitespace) {
  return Translator(pattern, whitespace).run();
}

}  // namespace qd
