/*
 * Exercises a regular expression wrapper that takes patterns written for ICU and compiles them for
 * PCRE. Named groups become plain numbered ones, and a map from name to number lets a match be
 * read by name. The tests follow a pattern from syntax translation through compiling and caching
 * to the matches it yields. Several of them rely on object identity, comparing shared pointers to
 * tell a cached expression from a new one. Failures are logged rather than thrown, so a small log
 * collector stands by while such patterns are created.
 */
#include "foundation/regex_syntax.h"
#include "foundation/vx_regex.h"
#include "platform/kit/log.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qd {
namespace {

struct NamedGroupCase {
  const char* pattern;
  // Capture number expected for each name, counted over plain and named groups alike in the order
  // of their opening parentheses.
  std::map<QString, int> numbers;
  const char* text;
  std::map<QString, std::optional<QString>> groups;  // read from the first match
};

TEST(VXRegex, NamedGroupsAreNumberedByTheTextCountAndReadByName) {
  // In the first case (?:x) takes no number and (\d+) takes 1, so day is 2; lookarounds and
  // (?#...) comments are not counted either. PCRE would refuse names such as 3-DAY, which start
  // with a digit and hold a hyphen. An absent optional means the group took no part, an empty
  // string that it matched nothing: over "y", (?<a>x)? is skipped while (?<c>z*) matches empty. A
  // name the pattern does not define also reads as absent.
  const NamedGroupCase cases[] = {
      {R"((?:x)(\d+)-(?<day>\d+))", {{"day", 2}}, "x12-34", {{"day", "34"}}},
      {"(?<a>x)(?<b>y)", {{"a", 1}, {"b", 2}}, "xy", {{"a", "x"}, {"b", "y"}}},
      {"(?<=x)(?<a>y)", {{"a", 1}}, "xy", {{"a", "y"}}},
      {"(?!q)(?#note)(?<a>y)", {{"a", 1}}, "y", {{"a", "y"}}},
      {R"((?<3-DAY>\d{1,2})\.(?<3-MONTH>\d{1,2}))", {{"3-DAY", 1}, {"3-MONTH", 2}}, "am 24.12.", {{"3-DAY", "24"}, {"3-MONTH", "12"}}},
      {R"((?<0>(?<0-DAY>\d+)/(?<0-MONTH>\d+))|(?<1>(?<1-YEAR>\d{4})))",
       {{"0", 1}, {"0-DAY", 2}, {"0-MONTH", 3}, {"1", 4}, {"1-YEAR", 5}},
       "7/11",
       {{"0", "7/11"}, {"0-DAY", "7"}, {"0-MONTH", "11"}, {"1", std::nullopt}, {"1-YEAR", std::nullopt}}},
      {"(?<a>x)?(?<b>y)(?<c>z*)", {{"a", 1}, {"b", 2}, {"c", 3}}, "y",
       {{"a", std::nullopt}, {"b", "y"}, {"c", ""}, {"undefined", std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto regex = VXRegex::create(c.pattern);
    ASSERT_TRUE(regex->isValid()) << regex->regex().errorString().toStdString();
    const std::map<QString, int> numbers(regex->groupNameMappings().keyValueBegin(),
                                         regex->groupNameMappings().keyValueEnd());
    EXPECT_EQ(numbers, c.numbers);
    auto matches = regex->allRegexMatchesInString(c.text);
    // Stops the test here, since matches[0] below needs at least one match.
    ASSERT_FALSE(matches.empty());
    for (const auto& [name, expected] : c.groups) EXPECT_EQ(matches[0][name], expected) << name.toStdString();
  }
}

TEST(VXRegex, CompiledPatternHasPlainGroupsAndAPatternWithoutNamesIsUnchanged) {
  // Only the end is compared, which leaves room for text that the wrapper puts in front of the
  // pattern. The name is gone, and (?<day>\d+) has become (\d+).
  EXPECT_TRUE(VXRegex::create(R"((?:x)(\d+)-(?<day>\d+))")->regex().pattern().endsWith(R"((?:x)(\d+)-(\d+))"));
  auto plain = VXRegex::create(R"((\d+)-(\d+))");
  EXPECT_TRUE(plain->groupNameMappings().isEmpty());
  EXPECT_TRUE(plain->regex().pattern().endsWith(R"((\d+)-(\d+))"));
  EXPECT_EQ(plain->allStringMatchesInString("1-2 and 30-40"), (QStringList{"1-2", "30-40"}));
}

// Collects the level-2 lines logged while it lives.
class WarningLines {
 public:
  // The handler captures this, so the destructor has to remove it before the list and the mutex
  // are destroyed. The lock lets a line be logged on one thread while anyContains reads on
  // another.
  WarningLines()
      : id_(LumoLog::shared().addHandler([this](const LogLine& line) {
          std::lock_guard lock(mutex_);
          if (line.level == kLogWarning) lines_.push_back(line.message);
        })) {}
  ~WarningLines() { LumoLog::shared().removeHandler(id_); }
  bool anyContains(const QString& text) {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const QString& l) { return l.contains(text); });
  }

 private:
  // The mutex and the list stand before id_ because members are built in declaration order: both
  // must exist when the initialiser of id_ registers a handler that uses them.
  std::mutex mutex_;
  std::vector<QString> lines_;
  int id_;
};

TEST(VXRegex, NameDefinedTwiceIsLoggedAndTheLastDefinitionWins) {
  WarningLines warnings;
  // The two definitions are groups 1 and 2. The map keeps 2, so over "y" the name reads the second
  // alternative; with 1 it would read a group that took no part.
  auto regex = VXRegex::create("(?<a>x)|(?<a>y)");
  EXPECT_TRUE(warnings.anyContains("Only define once!"));
  EXPECT_EQ(regex->groupNameMappings().value("a"), 2);
  EXPECT_EQ(regex->allRegexMatchesInString("y")[0]["a"], "y");
}

TEST(VXRegex, PatternThatDoesNotCompileIsLoggedAndFindsNothing) {
  WarningLines warnings;
  auto regex = VXRegex::create("(?<a>x");
  EXPECT_FALSE(regex->isValid());
  EXPECT_TRUE(warnings.anyContains("isValid"));
  // Searching with an invalid expression is allowed and gives an empty list.
  EXPECT_TRUE(regex->allStringMatchesInString("xxx").isEmpty());
}

TEST(VXRegex, CacheReturnsTheSameCompiledObjectPerPatternAndOptions) {
  const QString pattern = R"((?<n>\d+)\s*cache-test)";
  auto first = VXRegex::regexWithPattern(pattern, kVXRegexDefaultOptions, true);
  EXPECT_EQ(VXRegex::regexWithPattern(pattern, kVXRegexDefaultOptions, true), first);
  // Comparing the addresses of the inner expressions shows that the call with the pattern alone
  // also gets the cached object.
  EXPECT_EQ(&VXRegex::regexWithPattern(pattern)->regex(), &first->regex());
  EXPECT_NE(VXRegex::regexWithPattern(pattern, kVXRegexCaseInsensitive, true), first);
  // With false the cache is passed by: the result is neither the cached object nor the one built
  // by an earlier uncached call. Holding uncached keeps its address taken, so the last comparison
  // cannot succeed or fail through reuse of freed memory.
  auto uncached = VXRegex::regexWithPattern(pattern, kVXRegexDefaultOptions, false);
  EXPECT_NE(uncached, first);
  EXPECT_NE(VXRegex::regexWithPattern(pattern, kVXRegexDefaultOptions, false), uncached);
}

TEST(VXRegex, CacheGivesOneObjectToThreadsAskingAtOnce) {
  // Sized before the threads start, so each writes its own slot without a lock and no growth moves
  // the slots. The joins below come before the first read.
  std::vector<std::shared_ptr<const VXRegex>> got(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // No other test here uses this pattern, so the threads compete to create its cache entry
    // instead of finding it ready.
    threads.emplace_back([&, t] { got[t] = VXRegex::regexWithPattern(R"((?<race>\w+) at once)"); });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& regex : got) EXPECT_EQ(regex, got[0]);
}

struct MatchCase {
  const char* pattern;
  // The whole option set, not an addition to the defaults. A case that wants the defaults plus a
  // flag has to combine them; 0 turns the defaults off, which is why "[ a b ]+" then matches the
  // blank too.
  unsigned options;
  const char* text;
  QStringList matches;
};

// The recognisers' templates are written for ICU: nested sets, white space in classes
// under extended syntax, Unicode classes and case folding, ICU's line ends.
TEST(VXRegex, PatternsWrittenForIcuMatchAsThereWithUnicodeProperties) {
  const unsigned kDefault = kVXRegexDefaultOptions;
  // In the first case "7." matches, "117." fails because a digit precedes each possible start that
  // reaches the dot, and "8." fails because 5 follows. In the currency case EURO is refused for
  // its trailing letter, while 5EUR passes since only letters are barred. The ^ cases show that \r
  // and U+2028 end a line by default, but only \n does with Unix line separators.
  const MatchCase cases[] = {
      {"(?<![[0-9]])  # Not prefixed by\n(?:(?<0>\\d{1,2}\\.))\n(?![[0-9]])   # Not suffixed by", kDefault,
       "am 7. und 117. und 8.5", {"7."}},
      {"(\n(?<![[:alpha:]])  # Currency should stand free\nEUR                # Here we get EUR, USD, etc.\n"
       "(?![[:alpha:]])   # Currency should stand free\n)",
       kDefault, "10 eur, EURO, 5EUR", {"eur", "EUR"}},
      {"[ a b ]+", kDefault, "ab a", {"ab", "a"}},
      {"[ a b ]+", 0, "ab a", {"ab a"}},
      {R"(\w+)", kDefault, "Müller Ærø", {"Müller", "Ærø"}},
      {"[[:alpha:]]+", kDefault, "Ärger über", {"Ärger", "über"}},
      {"ärger", kDefault, "ÄRGER", {"ÄRGER"}},
      {R"(\u00e4\U000000DF)", kDefault, "äß", {"äß"}},
      {"^b", kDefault, "a\rb a\u2028b a\nb", {"b", "b", "b"}},
      {"^b", kDefault | kVXRegexUseUnixLineSeparators, "a\rb a\nb", {"b"}},
      {"a.c", kDefault, "a\nc abc", {"abc"}},
      {"a.c", kDefault | kVXRegexDotMatchesLineSeparators, "a\nc", {"a\nc"}},
      {"a.c", kVXRegexIgnoreMetacharacters, "abc a.c", {"a.c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto regex = VXRegex::create(c.pattern, c.options);
    ASSERT_TRUE(regex->isValid()) << regex->regex().errorString().toStdString();
    EXPECT_EQ(regex->allStringMatchesInString(QString::fromUtf8(c.text)), c.matches);
  }
}

TEST(VXRegex, EnumerationStopsWhenTheBlockAsksAndAnchoredMatchesAreContiguous) {
  auto regex = VXRegex::create(R"(\d)");
  QStringList seen;
  regex->enumerateMatchesInString("1 2 3", [&](const VXRegexMatch& m, bool& stop) {
    seen.append(m.stringValue());
    // Set during the second call, so the third digit is not visited.
    stop = seen.size() == 2;
  });
  EXPECT_EQ(seen, (QStringList{"1", "2"}));
  seen.clear();
  // Each anchored match must start where the previous one ended: 1 and 2 touch, and the blank
  // before 3 ends the run.
  regex->enumerateMatchesInString("12 3", kVXMatchAnchored,
                                  [&](const VXRegexMatch& m, bool&) { seen.append(m.stringValue()); });
  EXPECT_EQ(seen, (QStringList{"1", "2"}));
}

TEST(VXRegexMatch, KeepsItsTextAndExpressionAlive) {
  // Outlives the block below, where both the expression and the searched text go out of scope; the
  // match has to hold on to both itself.
  std::optional<VXRegexMatch> kept;
  {
    auto regex = VXRegex::create(R"((?<word>\w+))");
    kept = regex->allRegexMatchesInString(QStringLiteral("hello"))[0];
  }
  EXPECT_EQ(kept->text(), "hello");
  EXPECT_EQ((*kept)["word"], "hello");
  EXPECT_EQ(kept->match().capturedStart(0), 0);
}

TEST(RegexSyntax, TranslatesIcuOnlySyntaxAndLeavesTheRestAlone) {
  struct Case {
    const char* icu;
    RegexWhitespace whitespace;
    const char* pcre;
  };
  // A nested set is merged into the one around it, so [a[b-c][d]] becomes [ab-cd], whereas
  // [:alpha:] is a POSIX class and keeps its brackets. Brackets that are escaped, quoted by
  // \Q...\E or inside a comment open no set. Blanks are dropped only within a class and only when
  // white space is ignored.
  const Case cases[] = {
      {"[[0-9]]", RegexWhitespace::Significant, "[0-9]"},
      {"[a[b-c][d]]", RegexWhitespace::Significant, "[ab-cd]"},
      {"[^[0-9]x]", RegexWhitespace::Significant, "[^0-9x]"},
      {"[[:alpha:]]", RegexWhitespace::Significant, "[[:alpha:]]"},
      {"[ a\tb ]", RegexWhitespace::Ignored, "[ab]"},
      {"[ a ]", RegexWhitespace::Significant, "[ a ]"},
      {R"([\]\[ ])", RegexWhitespace::Ignored, R"([\]\[])"},
      {"a # [not a class\nb", RegexWhitespace::Ignored, "a # [not a class\nb"},
      {"(?#[)[x]", RegexWhitespace::Significant, "(?#[)[x]"},
      {R"(\u00e4[\u00DF])", RegexWhitespace::Significant, R"(\x{00e4}[\x{00DF}])"},
      {R"(\Q[[x]]\E[[y]])", RegexWhitespace::Significant, R"(\Q[[x]]\E[y])"},
      {R"(\p{L}[\p{Lu}[0]])", RegexWhitespace::Significant, R"(\p{L}[\p{Lu}0])"},
      {"(?<a>x)", RegexWhitespace::Significant, "(?<a>x)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pcrePatternFromIcu(c.icu, c.whitespace), c.pcre) << c.icu;
  }
}

}  // namespace
}  // namespace qd
