// What each kind of template token prints for a value and an option, its option menu and the
// text a token field shows for it.

#include <QLocale>

#include "model/currency.h"
#include "model/tokens/standard_tokens.h"
#include "model/tokens/token_sample.h"
#include "model/tokens/value_key_path_source.h"
#include "model/tokens/vx_token_kinds.h"
#include "model_fixture.h"
#include "platform/kit/dates.h"

namespace qd {
namespace {

// Tokens are made by class name or by standard title and then asked for what they print, show or
// offer. print() hands a value straight to a token, while the later tests go through a source
// object, the sample or the menus. The results depend on state outside the token: the default
// locale, the clock and the synced settings of the library. Tests therefore set these before
// asking, and the locale and clock, which outlive a test, are put back.
class TokenKindsTest : public ModelTest {
 protected:
  // Expected texts such as "Friday", "5/17/24" and "1,234.50" hold for this locale, not for
  // whatever the machine uses.
  void SetUp() override {
    ModelTest::SetUp();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  }
  // The default locale is shared by the whole process, and one test switches it to German, so it
  // is restored here rather than in that test.
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    ModelTest::TearDown();
  }
  // The title and key are fillers: the value is passed in directly and nothing is looked up by
  // key. A null option becomes no option, which differs from an empty one.
  static std::optional<QString> print(const char* className, const Value& value, const char* option) {
    TokenPtr token = makeToken(QString::fromLatin1(className), QStringLiteral("T"), QStringLiteral("k"));
    return token->stringForValue(value, option ? std::optional(QString::fromLatin1(option)) : std::nullopt);
  }
};

// In expected, no value means the token prints nothing, while an empty text is a printed result;
// the cases tell the two apart.
struct KindCase {
  const char* className;
  Value value;
  const char* option;
  std::optional<QString> expected;
};

TEST_F(TokenKindsTest, EveryKindPrintsItsValueByOption) {
  const Value may17 = Value(dateWithYear(2024, 5, 17));
  // Given in the order b, A, so the expected "A b" shows that the titles are sorted.
  const Value tags = Value(ValueArray{Value({{"title", "b"}}), Value({{"title", "A"}})});
  // Holds both amounts at once, so the result shows which one the option picked: 1234.5 without an
  // option, 99 for "original".
  const Value amounts = Value({{"amountNormalized", Value(Decimal::parse(u"1234.5"))},
                               {"qyGross", Value(Decimal::parse(u"99"))}});
  // Fallbacks to note: an unknown date option prints like "iso". A counter option is a minimum
  // width, so 42 at width 4 gives 0042, while 12345 at width 3 is not cut; 11 and "abc" leave the
  // number unpadded, and 10 still pads. A short uid is the last six characters, or the whole text
  // if it has fewer. A tax without its normalized amount, and tags without a value, print an empty
  // text, whereas a missing date prints nothing.
  const KindCase cases[] = {
      {"VXToken", Value("a text"), nullptr, "a text"},
      {"VXToken", Value(int64_t{42}), nullptr, "42"},
      {"VXToken", Value(Decimal::parse(u"12.50")), nullptr, "12.5"},
      {"VXToken", Value(), nullptr, std::nullopt},
      {"VXTokenDate", may17, "iso", "2024-05-17"},
      {"VXTokenDate", may17, nullptr, "2024-05-17"},
      {"VXTokenDate", may17, "unknown", "2024-05-17"},
      {"VXTokenDate", may17, "year", "2024"},
      {"VXTokenDate", may17, "month", "05"},
      {"VXTokenDate", may17, "day", "17"},
      {"VXTokenDate", may17, "week", "20"},
      {"VXTokenDate", may17, "weekday", "Friday"},
      {"VXTokenDate", may17, "quarter", "02"},
      {"VXTokenDate", may17, "short", "5/17/24"},
      {"VXTokenDate", Value(), "iso", std::nullopt},
      {"VXTokenCurrency", Value("EUR"), nullptr, "EUR"},
      {"VXTokenCurrency", Value("EUR"), "default", "EUR"},
      {"VXTokenCurrency", Value("EUR"), "currency", "Euro"},
      {"VXTokenCurrency", Value("EUR"), "currencySymbol", "\u20ac"},
      {"VXTokenAmount", amounts, nullptr, "1,234.50"},
      {"VXTokenAmount", amounts, "original", "99.00"},
      {"VXTokenNet", Value({{"netNormalized", Value(Decimal(100))}}), nullptr, "100.00"},
      {"VXTokenTax", Value({{"qyReadTax", Value(Decimal(19))}}), "original", "19.00"},
      {"VXTokenTax", Value({{"qyReadTax", Value(Decimal(19))}}), nullptr, ""},
      {"VXTokenUID", Value("08105834d80b4c6c9cf5027b6cd4027e"), "short", "d4027e"},
      {"VXTokenUID", Value("08105834d80b4c6c9cf5027b6cd4027e"), "long", "08105834d80b4c6c9cf5027b6cd4027e"},
      {"VXTokenUID", Value("abc"), "short", "abc"},
      {"VXTokenCounter", Value(int64_t{42}), "4", "0042"},
      {"VXTokenCounter", Value(int64_t{42}), "1", "42"},
      {"VXTokenCounter", Value(int64_t{42}), "11", "42"},
      {"VXTokenCounter", Value(int64_t{42}), "abc", "42"},
      {"VXTokenCounter", Value(int64_t{42}), nullptr, "42"},
      {"VXTokenCounter", Value(int64_t{7}), "3", "007"},
      {"VXTokenCounter", Value(int64_t{12345}), "3", "12345"},
      {"VXTokenCounter", Value(int64_t{5}), "10", "0000000005"},
      {"VXTokenTags", tags, nullptr, "A b"},
      {"VXTokenTags", Value(ValueArray{}), nullptr, ""},
      {"VXTokenTags", Value(), nullptr, ""},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(print(c.className, c.value, c.option), c.expected)
        << c.className << " option " << (c.option ? c.option : "(none)");
  }
}

TEST_F(TokenKindsTest, WeekAndQuarterFollowTheCalendarOfTheYear) {
  // Weeks, like months and quarters, are padded to two digits.
  EXPECT_EQ(print("VXTokenDate", Value(dateWithYear(2024, 1, 3)), "week"), "01");
  EXPECT_EQ(print("VXTokenDate", Value(dateWithYear(2024, 12, 30)), "quarter"), "04");
  // Names follow the new locale, as in "Freitag" and "US-Dollar", but the week of May 17 is 20 in
  // both.
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  EXPECT_EQ(print("VXTokenDate", Value(dateWithYear(2024, 5, 17)), "week"), "20");
  EXPECT_EQ(print("VXTokenDate", Value(dateWithYear(2024, 5, 17)), "weekday"), "Freitag");
  EXPECT_EQ(print("VXTokenCurrency", Value("USD"), "currency"), "US-Dollar");
}

TEST_F(TokenKindsTest, KeysAreReplacedByTheirAliasesBeforeReading) {
  // Contains "contact" with a bare uid next to "qyContactTitle". Expecting ACME for the key
  // "contact" therefore proves that the key was replaced before the lookup; without that the uid
  // would be printed.
  const ValueKeyPathSource object(Value({{"qyContactTitle", "ACME"},
                                         {"qyCategoryTitle", "Travel"},
                                         {"contact", "c-uid"},
                                         {"qyTags", Value(ValueArray{Value({{"title", "x"}})})},
                                         {"notes", "n"}}));
  // Several spellings lead to one value: "contact", "contact.title" and "sender.title" all give
  // ACME. "notes" has no other name and is read as it stands.
  const struct {
    const char* className;
    const char* key;
    const char* expected;
  } cases[] = {
      {"VXToken", "contact", "ACME"},       {"VXToken", "contact.title", "ACME"},
      {"VXToken", "sender.title", "ACME"},  {"VXToken", "category", "Travel"},
      {"VXToken", "category.title", "Travel"}, {"VXTokenTags", "tags", "x"},
      {"VXToken", "notes", "n"},
  };
  for (const auto& c : cases) {
    TokenPtr token = makeToken(c.className, QStringLiteral("T"), QString::fromLatin1(c.key));
    EXPECT_EQ(token->transformedObject(object), QString::fromLatin1(c.expected)) << c.key;
  }
}

TEST_F(TokenKindsTest, DisplayStringNamesTheOptionUnlessItIsTheDefault) {
  TokenPtr date = makeStandardToken(QStringLiteral("Date"));
  EXPECT_EQ(date->displayString(), "Date");
  date->setOption(QStringLiteral("iso"));
  EXPECT_EQ(date->displayString(), "Date");
  // This option is not among those the date menu offers, so there is nothing to name and the title
  // stands alone.
  date->setOption(QStringLiteral("relative"));
  EXPECT_EQ(date->displayString(), "Date");
  // The option is shown with a sample for the current date, so the clock must be fixed before the
  // text with the year is built.
  Clock::setNowForTesting(dateWithYear(2024, 5, 17));
  date->setOption(QStringLiteral("year"));
  EXPECT_EQ(date->displayString(), "Date (Year: 2024)");
  TokenPtr uid = makeStandardToken(QStringLiteral("Unique ID"), QStringLiteral("short"));
  EXPECT_EQ(uid->displayString(), "Unique ID (Short: d4027e)");
  // Lets the real time run again for later tests. The checks above are EXPECTs, so a failing one
  // does not skip this line.
  Clock::resetForTesting();
}

TEST_F(TokenKindsTest, MenusOfferTheKindsOptionsWithTheCurrentOneChecked) {
  // Kinds without options return no menu at all, not an empty list.
  EXPECT_FALSE(makeStandardToken(QStringLiteral("Title"))->hasMenu());
  EXPECT_FALSE(makeStandardToken(QStringLiteral("Title"))->menuItems());
  EXPECT_FALSE(makeStandardToken(QStringLiteral("Tags"))->menuItems());

  TokenPtr date = makeStandardToken(QStringLiteral("Date"), QStringLiteral("week"));
  const std::optional<std::vector<TokenMenuItem>> items = date->menuItems();
  // Stops here if there is no menu, as the loop reads through the optional.
  ASSERT_TRUE(items);
  QStringList ids;
  for (const TokenMenuItem& item : *items) {
    ids << item.id;
    EXPECT_EQ(item.checked, item.id == "week") << item.id.toStdString();
  }
  // The order of the entries is part of the check.
  EXPECT_EQ(ids, (QStringList{"iso", "short", "year", "month", "day", "week", "weekday", "quarter"}));

  // Set before the menu is asked for, since the titles are built from this counter.
  library_->settingsSynced()->setValue(QStringLiteral("sReferenceCounter"), Value(int64_t{3}));
  TokenPtr counter = makeStandardToken(QStringLiteral("Counter"));
  const std::optional<std::vector<TokenMenuItem>> counterItems = counter->menuItems();
  ASSERT_TRUE(counterItems);
  // One entry per width from 1 to 10, so index 3 is width 4 and shows the counter 3 as 0003.
  ASSERT_EQ(counterItems->size(), 10u);
  // The token was made without an option, so no entry is the current one.
  for (const TokenMenuItem& item : *counterItems) EXPECT_FALSE(item.checked);
  EXPECT_EQ((*counterItems)[3].title, "0003") << "filled with the library's counter";
}

TEST_F(TokenKindsTest, AmountMenusNameTheLibraryCurrency) {
  TokenPtr net = makeStandardToken(QStringLiteral("Net"));
  ASSERT_TRUE(net->options());
  EXPECT_EQ(net->options()->front().title, "EUR") << "no currency set";
  library_->settingsSynced()->setValue(QStringLiteral("sCurrency"), Value("CHF"));
  // The same token answers differently after the setting changed: the title is taken from the
  // library at each call and must not be kept in the token. Without the setting it is EUR.
  EXPECT_EQ(net->options()->front().title, "CHF");
  EXPECT_EQ(net->options()->back().title, "Original");
  EXPECT_EQ(net->sampleString(), "100.00");
}

TEST_F(TokenKindsTest, TheSampleStandsInForADocument) {
  // The sample carries the library's own counter, so at width 3 the token prints 041.
  library_->settingsSynced()->setValue(QStringLiteral("sReferenceCounter"), Value(int64_t{41}));
  const ValueObject sample = tokenSample();
  EXPECT_EQ(sample.size(), 18u);
  EXPECT_EQ(sample.at("counter"), Value(int64_t{41}));
  EXPECT_EQ(sample.at("uid").toString().size(), 26);
  EXPECT_EQ(makeStandardToken(QStringLiteral("Tags"))->sampleString(), "tag1 tag2 tag3");
  EXPECT_EQ(makeStandardToken(QStringLiteral("Contact"))->sampleString(), "Contact");
  EXPECT_EQ(makeStandardToken(QStringLiteral("Counter"), QStringLiteral("3"))->sampleString(), "041");
  // The sample has no entry for this key, so the token shows its description instead of an empty
  // text.
  EXPECT_EQ(makeToken(QStringLiteral("VXToken"), QStringLiteral("Odd"), QStringLiteral("nothing"))->sampleString(),
            "<#Odd key=nothing>");
}

// The copy takes over class, key and option. Changing the option of the copy must leave the
// original at "year", which would fail if both pointers led to one token.
TEST_F(TokenKindsTest, CopiesAreIndependentTokensOfTheSameKind) {
  TokenPtr original = makeStandardToken(QStringLiteral("Payment Date"), QStringLiteral("year"));
  TokenPtr copy = original->copy();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->className(), "VXTokenDate");
  EXPECT_EQ(copy->key(), "paymentDate");
  EXPECT_EQ(copy->option(), "year");
  copy->setOption(QStringLiteral("day"));
  EXPECT_EQ(original->option(), "year");
  // The description names title and key but leaves out the option that is set.
  EXPECT_EQ(original->description(), "<#Payment Date key=paymentDate>");
}

}  // namespace
}  // namespace qd
