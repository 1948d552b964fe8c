// Regular expressions whose groups carry names of letters, digits, "_" and "-" (such as
// 3-DAY or 2-MONTHNAME), as the recognisers and value transformers build them from
// templates. Names are not valid PCRE2 group names, so each named group becomes a plain
// group and its number is remembered; VXRegexMatch reads groups back by name.
//
// A group's number is a text count of the "(" before it that open neither a
// non-capturing group, a comment, a look-ahead nor a look-behind. Escaped "\(" and "("
// inside character classes or comments are counted too: a pattern with named groups must
// not have such parentheses before a named group.
//
// Patterns are written in ICU syntax (see regex_syntax.h) with Unicode properties on.
// Instances are immutable and shared between threads; regexWithPattern() keeps one
// compiled instance per pattern and options for the whole process.

#ifndef QUILLDESK_FOUNDATION_VX_REGEX_H_
#define QUILLDESK_FOUNDATION_VX_REGEX_H_

#include "foundation/vx_regex_match.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace qd {

// Option bits, with the values the stored templates and callers use.
enum VXRegexOption : unsigned {
  kVXRegexCaseInsensitive = 1,
  kVXRegexAllowCommentsAndWhitespace = 2,
  kVXRegexIgnoreMetacharacters = 4,
  kVXRegexDotMatchesLineSeparators = 8,
  kVXRegexAnchorsMatchLines = 16,
  kVXRegexUseUnixLineSeparators = 32,
  kVXRegexUseUnicodeWordBoundaries = 64,  // always so here: Unicode properties are on
};
inline constexpr unsigned kVXRegexDefaultOptions =
    kVXRegexCaseInsensitive | kVXRegexAllowCommentsAndWhitespace | kVXRegexAnchorsMatchLines;  // 19

// Matching option bits for enumerateMatchesInString.
enum VXMatchingOption : unsigned {
  kVXMatchAnchored = 4,  // each match must start where the previous one ended (the first at 0)
};

class VXRegex : public std::enable_shared_from_this<VXRegex> {
 public:
  using MatchBlock = std::function<void(const VXRegexMatch& match, bool& stop)>;

  // With `cache`, the instance compiled before for the same pattern and options (the
  // same object), or a new one kept for later calls; without, always a new one.
  static std::shared_ptr<const VXRegex> regexWithPattern(const QString& pattern,
                                                         unsigned options = kVXRegexDefaultOptions,
                                                         bool cache = true);
  // A new instance, not cached. A pattern that does not compile is logged as a soft
  // assertion and gives an instance that finds nothing.
  static std::shared_ptr<const VXRegex> create(const QString& pattern, unsigned options = kVXRegexDefaultOptions);

  const QString& pattern() const { return pattern_; }
  unsigned options() const { return options_; }
  // Group name to group number.
  const QHash<QString, int>& groupNameMappings() const { return groupNameMappings_; }
  // The compiled expression, with plain groups in place of the named ones.
  const QRegularExpression& regex() const { return regex_; }
  bool isValid() const { return regex_.isValid(); }

  // The matched parts of all matches, in order; empty when there is none.
  QStringList allStringMatchesInString(const QString& text) const;
  std::vector<VXRegexMatch> allRegexMatchesInString(const QString& text) const;
  // Calls the block for each match, left to right, until it sets `stop`.
  void enumerateMatchesInString(const QString& text, unsigned matchingOptions, const MatchBlock& block) const;
  void enumerateMatchesInString(const QString& text, const MatchBlock& block) const;

 private:
  VXRegex(const QString& pattern, unsigned options);
  void configure();
  void setLabel(const QString& label, int offset);

  QString pattern_;
  unsigned options_;
  QHash<QString, int> groupNameMappings_;
  QRegularExpression regex_;
};

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_VX_REGEX_H_
