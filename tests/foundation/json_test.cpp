/*
 * Checks how Value trees are written as JSON with sorted keys and read back with their numbers
 * exact. Equal values must give equal bytes, so the writer tests compare whole texts, and the
 * round trip writes, parses and writes again. On broken input the parser returns no value and
 * fills a JSONParseError with a message and an offset. One JSONDocumentReader can read several
 * documents in turn and must agree with parseJSON on each.
 */
#include "foundation/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace qd {
namespace {

// Takes int because a literal such as 0xFF in braces would be a narrowing error where char is
// signed.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

struct WriteCase {
  const char* name;
  Value value;
  const char* expected;
};

TEST(StableJSON, WritesEveryKindByteExact) {
  // Keys sort as if their closing quote belonged to them: a blank (0x20) and an exclamation mark
  // (0x21) come before the quote (0x22), so "a b" precedes "a", while a dot or an underscore comes
  // after it. The bytes FB FF split into the six-bit groups 62, 63 and 60, which base64url writes
  // as -_8 without padding.
  const WriteCase cases[] = {
      {"missing", Value(), "null"},
      {"null", Value::null(), "null"},
      {"empty object", Value(ValueObject{}), "{}"},
      {"empty array", Value(ValueArray{}), "[]"},
      {"sorted keys", Value{{"b", 1}, {"a", "x"}}, R"({"a":"x","b":1})"},
      {"blank sorts before quote", Value{{"a", 1}, {"a b", 2}}, R"({"a b":2,"a":1})"},
      {"bang sorts before quote", Value{{"a", 1}, {"a!", 2}}, R"({"a!":2,"a":1})"},
      {"dot sorts after quote", Value{{"a.b", 1}, {"a", 2}, {"B", 3}}, R"({"B":3,"a":2,"a.b":1})"},
      {"underscore sorts after quote", Value{{"a_b", 1}, {"a", 2}}, R"({"a":2,"a_b":1})"},
      {"bool is not one", Value{{"t", true}, {"one", 1}, {"f", false}, {"zero", 0}},
       R"({"f":false,"one":1,"t":true,"zero":0})"},
      {"decimal one", Value(Decimal::parse(u"1.00")), "1"},
      {"decimal", Value(Decimal::parse(u"12.50")), "12.5"},
      {"small decimal", Value(Decimal::parse(u"0.01")), "0.01"},
      {"negative int", Value(int64_t(-7)), "-7"},
      {"integral double", Value(19.0), "19"},
      {"double", Value(7.7), "7.7"},
      {"bytes base64url", Value(bytes({0xFB, 0xFF})), R"("-_8")"},
      {"escapes", Value(QStringLiteral("/\"\n")), R"("/\"\n")"},
      {"control", Value(QString(QChar(0x1F))), R"("\u001f")"},
      {"all short escapes", Value(QStringLiteral("\b\t\f\r\\")), R"("\b\t\f\r\\")"},
      {"non-ascii unescaped", Value(QStringLiteral("é")), "\"é\""},
      {"url", Value(QUrl(QStringLiteral("https://example.com/a%20b?x=1"))), R"("https://example.com/a%20b?x=1")"},
      {"nested", Value{{"z", Value(ValueArray{Value(1), Value{{"b", true}, {"a", Value::null()}}})}},
       R"({"z":[1,{"a":null,"b":true}]})"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(stableJSONString(c.value), QString::fromUtf8(c.expected)) << c.name;
}

// Decimal drops trailing zeros when it stores a value, so 10.00 and 10 are written alike.
TEST(StableJSON, EqualObjectsGiveEqualBytesWhateverTheInsertionOrder) {
  Value a;
  a.insert(QStringLiteral("gross"), Decimal::parse(u"10.00"));
  a.insert(QStringLiteral("_id"), QStringLiteral("x"));
  Value b;
  b.insert(QStringLiteral("_id"), QStringLiteral("x"));
  b.insert(QStringLiteral("gross"), Decimal::parse(u"10"));
  EXPECT_EQ(stableJSONBytes(a), stableJSONBytes(b));
}

TEST(StableJSON, ComposedAndDecomposedKeysSortAlike) {
  // "é" written decomposed (e + combining acute) sorts like the composed character, above "f".
  const QString decomposed = QStringLiteral("e\u0301");
  Value v{{decomposed, 1}, {QStringLiteral("f"), 2}};
  // By plain code units the key would begin with e (0x65) and come before f (0x66). Normalisation
  // affects the order only: the key is written in the spelling it was given.
  EXPECT_EQ(stableJSONString(v), QStringLiteral("{\"f\":2,\"%1\":1}").arg(decomposed));
}

// Nulls vanish from arrays as well as from objects, so later elements move up: "x" goes from index
// 2 to index 1. A null at the top becomes a missing value.
TEST(JSONCompatibleValue, DropsNullsAndFlattensBytesAndUrls) {
  const Value input(ValueArray{Value(1), Value::null(), Value("x")});
  EXPECT_EQ(stableJSONString(jsonCompatibleValue(input)), QStringLiteral(R"([1,"x"])"));
  const Value object{{"n", Value::null()}, {"b", Value(bytes({0xFB, 0xFF}))}, {"u", Value(QUrl("file:///tmp/a"))}};
  const Value converted = jsonCompatibleValue(object);
  EXPECT_FALSE(converted.contains(QStringLiteral("n")));
  EXPECT_EQ(converted["b"], Value("-_8"));
  EXPECT_EQ(converted["u"], Value("file:///tmp/a"));
  EXPECT_TRUE(jsonCompatibleValue(Value::null()).isMissing());
}

// A lone string or a missing value gives no text at all, not a quoted string or null.
TEST(JSONSerializedString, OnlyContainersWithSortedKeysAndPlainSlashes) {
  EXPECT_EQ(jsonSerializedString(Value{{"b", "a/b"}, {"a", 1}}), QStringLiteral(R"({"a":1,"b":"a/b"})"));
  EXPECT_FALSE(jsonSerializedString(Value("x")).has_value());
  EXPECT_FALSE(jsonSerializedString(Value()).has_value());
}

// A number with a fraction or an exponent becomes a Decimal and never passes through double, which
// keeps the sum of tenths below exact. A whole number becomes an integer if it fits, otherwise a
// Decimal with all its digits.
TEST(JSONReader, KeepsNumbersExact) {
  const std::optional<Value> v = parseJSON(QByteArray(R"({"gross":12.50,"tax":0.1,"n":42,"big":123456789012345678901234567890,"e":1.5e-2})"));
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)["gross"].isDecimal());
  EXPECT_EQ((*v)["gross"].asDecimal()->toString(), QStringLiteral("12.5"));
  EXPECT_EQ(*(*v)["tax"].asDecimal() + Decimal::parse(u"0.2"), Decimal::parse(u"0.3"));
  EXPECT_TRUE((*v)["n"].isInt());
  EXPECT_EQ((*v)["n"].toInt(), 42);
  EXPECT_EQ((*v)["big"].asDecimal()->toString(), QStringLiteral("123456789012345678901234567890"));
  EXPECT_EQ((*v)["e"].asDecimal()->toString(), QStringLiteral("0.015"));
}

// -3.80 is written as -3.8 and still equals the original. The text mixes a quote, a backslash, a
// control character and an emoji, so both escaping and characters outside the basic plane make the
// trip.
TEST(JSONReader, RoundTripsWhatTheWriterWrote) {
  const Value original{{"s", QStringLiteral("a\"b\\c/\n\u001fé😀")},
                       {"a", Value(ValueArray{Value(true), Value(false), Value::null(), Value(int64_t(-5))})},
                       {"d", Decimal::parse(u"-3.80")},
                       {"o", Value{{"x", Value(ValueObject{})}}}};
  const QByteArray text = stableJSONBytes(original);
  const std::optional<Value> back = parseJSON(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, original);
  EXPECT_EQ(stableJSONBytes(*back), text);
}

// The negative side reaches one further, so 9223372036854775808 is an integer only with a minus
// sign before it. A negative zero becomes the integer 0.
TEST(JSONReader, ReadsIntegersUpToTheLimitsOfInt64AndDecimalsBeyond) {
  struct Case {
    const char* text;
    std::optional<int64_t> integer;  // none: read as a Decimal of the same digits
  };
  const Case cases[] = {{"9223372036854775807", INT64_MAX},
                        {"-9223372036854775808", INT64_MIN},
                        {"-0", 0},
                        {"9223372036854775808", std::nullopt},
                        {"-9223372036854775809", std::nullopt}};
  for (const Case& c : cases) {
    const std::optional<Value> v = parseJSON(QByteArray(c.text));
    ASSERT_TRUE(v) << c.text;
    if (c.integer) {
      EXPECT_TRUE(v->isInt()) << c.text;
      EXPECT_EQ(v->toInt(), *c.integer) << c.text;
    } else {
      ASSERT_TRUE(v->isDecimal()) << c.text;
      EXPECT_EQ(v->asDecimal()->toString(), QString::fromLatin1(c.text));
    }
  }
}

TEST(JSONReader, KeysRepeatedAcrossObjectsKeepTheirOwnSpelling) {
  // Keys that share a beginning, a non-ASCII key and escaped spellings of keys met before.
  const std::optional<Value> v =
      parseJSON(QByteArray(R"([{"ab":1,"abc":2,"é":3},{"abc":4,"ab":5,"\u00e9":6,"a\"b":7},{"a":8,"\u0061":9}])"));
  ASSERT_TRUE(v);
  // An escaped key equals its plain spelling. The last object therefore names the key a twice, and
  // the later value, 9, replaces 8.
  const Value expected(ValueArray{Value{{"ab", 1}, {"abc", 2}, {QStringLiteral("é"), 3}},
                                  Value{{"abc", 4}, {"ab", 5}, {QStringLiteral("é"), 6}, {"a\"b", 7}},
                                  Value{{"a", 9}}});
  EXPECT_EQ(*v, expected);
}

TEST(JSONReader, ReadsManyDocumentsEachAsAlone) {
  // Later documents repeat, extend, shorten and escape the keys of earlier ones; a broken one
  // in between leaves the next one whole.
  const char* documents[] = {R"({"_id":"a","title":"x","gross":1.50})",
                             R"({"title":"y","_id":"b","titles":2,"ti":3})",
                             R"({"_id":"c","tit)",
                             R"({"\u0074itle":"z","_id":"d","é":{"_id":true}})",
                             R"([{"_id":"e"},{"title":null}])"};
  JSONDocumentReader reader;
  for (const char* text : documents) {
    JSONParseError alone;
    JSONParseError together;
    // parseJSON reads each text on its own and serves as the reference. The shared reader must
    // give the same value, message and offset, so nothing left from an earlier document may show.
    const std::optional<Value> expected = parseJSON(QByteArray(text), &alone);
    const std::optional<Value> read = reader.parse(QByteArrayView(text), &together);
    EXPECT_EQ(read, expected) << text;
    EXPECT_EQ(together.message, alone.message) << text;
    EXPECT_EQ(together.offset, alone.offset) << text;
  }
}

// The pair d83d de00 combines to the single character U+1F600. A high surrogate with no partner is
// replaced by U+FFFD instead of failing the parse, and the x after it is kept.
TEST(JSONReader, DecodesEscapesAndSurrogatePairs) {
  const std::optional<Value> v = parseJSON(QByteArray(R"(["\u00e9\ud83d\ude00\/", "\ud800x"])"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->at(0).toString(), QStringLiteral("é😀/"));
  EXPECT_EQ(v->at(1).toString(), QStringLiteral("\uFFFDx"));
}

TEST(JSONReader, RejectsBrokenInputWithAnOffset) {
  // Among these are a leading zero, trailing commas, text after the end of the value and a raw tab
  // inside a string, which JSON allows only in escaped form.
  const char* broken[] = {"", "{", "[1,]", R"({"a" 1})", "01", "1.", "-", "tru", R"("abc)", "[1] x", "{\"a\":1,}",
                          "\"\t\"", "[\"\\x\"]", "nul"};
  for (const char* text : broken) {
    JSONParseError error;
    EXPECT_FALSE(parseJSON(QByteArray(text), &error)) << text;
    EXPECT_FALSE(error.message.isEmpty()) << text;
  }
  JSONParseError error;
  EXPECT_FALSE(parseJSON(QByteArray(R"({"a":[1,2,}])"), &error));
  // Offsets count from 0: the closing brace at index 10 stands where a value was due after the
  // comma.
  EXPECT_EQ(error.offset, 10);
}

// A parser that calls itself for each level could run out of stack at 100000 levels, so depth must
// end in an ordinary error. The limit has to leave room for at least 500 levels.
TEST(JSONReader, RefusesExcessiveNestingWithoutCrashing) {
  const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
  JSONParseError error;
  EXPECT_FALSE(parseJSON(deep, &error));
  EXPECT_EQ(error.message, QStringLiteral("nesting too deep"));
  const QByteArray fine = QByteArray(500, '[') + QByteArray(500, ']');
  EXPECT_TRUE(parseJSON(fine));
}

}  // namespace
}  // namespace qd
