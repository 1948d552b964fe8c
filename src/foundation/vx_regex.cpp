/*
 * Compiles patterns with named groups into QRegularExpression, shares the compiled objects through
 * a cache, and walks their matches. regexWithPattern looks in the cache or calls create, whose
 * constructor runs configure: it records the number of each named group, strips the names,
 * translates the syntax and compiles. An invalid pattern still yields an object, which finds no
 * matches. The match methods all run through one enumeration, which hands each match a shared
 * pointer to its regex.
 */
#include "foundation/vx_regex.h"

#include "foundation/logger.h"
#include "foundation/regex_syntax.h"

#include <mutex>

namespace qd {

namespace {

// "(?<" name ">": a named group's opening, its name as group 1.
const QRegularExpression& labelExpression() {
  // Allows hyphens in names, which PCRE2 refuses; configure therefore removes the names before
  // compiling.
  static const QRegularExpression expression(QStringLiteral(R"(\(\?\<([\w\d\-]+)\>)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  return expression;
}

// A "(" that opens neither a non-capturing group, a comment, a look-ahead nor a look-behind.
const QRegularExpression& groupExpression() {
  // A named opening such as "(?<year>" does count as a group, since neither "!" nor "=" follows
  // its "<".
  static const QRegularExpression expression(QStringLiteral(R"(\((?!\?([\:\#\=\!]|\<\!|\<\=)))"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  return expression;
}

int countOfGroupsIn(const QString& patternPart) {
  int count = 0;
  // The call to next() in the loop header only advances; the match itself is not needed.
  for (auto it = groupExpression().globalMatch(patternPart); it.hasNext(); it.next()) ++count;
  return count;
}

QRegularExpression::PatternOptions patternOptionsFor(unsigned options) {
  // Always on, so that \w, \d and the like cover Unicode characters and not just ASCII. Literal
  // matching and Unix line ends have no option here; compiledPatternText handles them in the text.
  QRegularExpression::PatternOptions result = QRegularExpression::UseUnicodePropertiesOption;
  if (options & kVXRegexCaseInsensitive) result |= QRegularExpression::CaseInsensitiveOption;
  if (options & kVXRegexAllowCommentsAndWhitespace) result |= QRegularExpression::ExtendedPatternSyntaxOption;
  if (options & kVXRegexDotMatchesLineSeparators) result |= QRegularExpression::DotMatchesEverythingOption;
  if (options & kVXRegexAnchorsMatchLines) result |= QRegularExpression::MultilineOption;
  return result;
}

// The text PCRE2 compiles. Line ends are those of the ICU engine the patterns were
// written for (LF, CR, CRLF, VT, FF, NEL, LS and PS) unless Unix line ends are asked for.
QString compiledPatternText(const QString& pattern, unsigned options) {
  // PCRE2 honours this setting only at the very start of a pattern, so it is put in front after
  // escaping or translating; escaping it too would make it literal text.
  const QString lineEnds = (options & kVXRegexUseUnixLineSeparators) ? QStringLiteral("(*LF)")
                                                                     : QStringLiteral("(*ANY)");
  if (options & kVXRegexIgnoreMetacharacters) return lineEnds + QRegularExpression::escape(pattern);
  const auto whitespace = (options & kVXRegexAllowCommentsAndWhitespace) ? RegexWhitespace::Ignored
                                                                         : RegexWhitespace::Significant;
  return lineEnds + pcrePatternFromIcu(pattern, whitespace);
}

struct Cache {
  std::mutex mutex;
  QHash<QString, std::shared_ptr<const VXRegex>> entries;  // guarded by mutex
};

// Nothing removes entries, so a cached regex stays alive until the program ends. Patterns built
// from changing data are better requested with cache set to false.
Cache& sharedCache() {
  static Cache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const VXRegex> VXRegex::regexWithPattern(const QString& pattern, unsigned options, bool cache) {
  if (!cache) return create(pattern, options);
  // The options come last and contain no "/", so two different pairs cannot share a key: "a/1"
  // with options 2 gives "a/1/2".
  const QString key = pattern + u'/' + QString::number(options);
  Cache& shared = sharedCache();
  {
    std::lock_guard lock(shared.mutex);
    if (auto hit = shared.entries.value(key)) return hit;
  }
  // Compiled outside the lock; when two threads race, the first stored instance wins so
  // every caller gets the same object.
  auto fresh = create(pattern, options);
  std::lock_guard lock(shared.mutex);
  // operator[] inserts a null pointer for a new key, which the next line fills. Invalid patterns
  // are stored as well, so later requests neither compile nor log them again.
  auto& stored = shared.entries[key];
  if (!stored) stored = std::move(fresh);
  return stored;
}

std::shared_ptr<const VXRegex> VXRegex::create(const QString& pattern, unsigned options) {
  // The object must be owned by a shared_ptr from the start, because enumerateMatchesInString
  // calls shared_from_this().
  return std::shared_ptr<const VXRegex>(new VXRegex(pattern, options));
}

VXRegex::VXRegex(const QString& pattern, unsigned options) : pattern_(pattern), options_(options) { configure(); }

void VXRegex::configure() {
  for (auto it = labelExpression().globalMatch(pattern_); it.hasNext();) {
    const QRegularExpressionMatch label = it.next();
    const QString name = label.captured(1);
    QD_SOFT_ASSERT_MSG(!groupNameMappings_.contains(name), QStringLiteral("Only define once!"));
    // The number follows from the groups opened before the label: in "(a)(?:b)(?<year>c)" one
    // capturing group precedes it, so "year" becomes group 2.
    setLabel(name, countOfGroupsIn(pattern_.left(label.capturedStart(0))));
  }
  QString plain = pattern_;
  for (auto it = groupNameMappings_.constBegin(); it != groupNameMappings_.constEnd(); ++it) {
    // One capturing parenthesis replaces another, so the numbers recorded above stay right.
    plain.replace(QStringLiteral("(?<%1>").arg(it.key()), QStringLiteral("("));
  }
  regex_ = QRegularExpression(compiledPatternText(plain, options_), patternOptionsFor(options_));
  if (!regex_.isValid()) {
    // Offset and text both refer to the compiled pattern, with its line-end prefix and without
    // names, so the offset does not fit pattern_.
    LumoLogger::log().dump("error", QStringLiteral("%1 at offset %2 of \"%3\"")
                                        .arg(regex_.errorString())
                                        .arg(regex_.patternErrorOffset())
                                        .arg(regex_.pattern()));
    QD_SOFT_ASSERT(regex_.isValid());
    return;
  }
  // Compiles now, so the first match does not have to pay for it.
  regex_.optimize();
}

// The offset is the number of groups before this one; the 1 is added because group 0 is the whole
// match.
void VXRegex::setLabel(const QString& label, int offset) { groupNameMappings_.insert(label, offset + 1); }

QStringList VXRegex::allStringMatchesInString(const QString& text) const {
  QStringList matches;
  // The unnamed bool is the stop flag; left untouched, it lets the enumeration run to the last
  // match.
  enumerateMatchesInString(text, [&](const VXRegexMatch& match, bool&) { matches.append(match.stringValue()); });
  return matches;
}

std::vector<VXRegexMatch> VXRegex::allRegexMatchesInString(const QString& text) const {
  std::vector<VXRegexMatch> matches;
  enumerateMatchesInString(text, [&](const VXRegexMatch& match, bool&) { matches.push_back(match); });
  return matches;
}

void VXRegex::enumerateMatchesInString(const QString& text, unsigned matchingOptions,
                                       const MatchBlock& block) const {
  if (!isValid()) return;
  // When anchored, each match must begin where the previous one ended: "\d" on "12a3" gives "1"
  // and "2", then ends at the "a".
  const auto matchOptions = (matchingOptions & kVXMatchAnchored) ? QRegularExpression::AnchorAtOffsetMatchOption
                                                                 : QRegularExpression::NoMatchOption;
  auto self = shared_from_this();
  bool stop = false;
  // The flag is tested after each block call, so the match that sets it is the last one delivered.
  for (auto it = regex_.globalMatch(text, 0, QRegularExpression::NormalMatch, matchOptions); it.hasNext() && !stop;) {
    block(VXRegexMatch(self, text, it.next()), stop);
  }
}

void VXRegex::enumerateMatchesInString(const QString& text, const MatchBlock& block) const {
  enumerateMatchesInString(text, 0, block);
}

}  // namespace qd
