// The JSON reader: a recursive-descent parser over UTF-8 bytes that keeps numbers exact.

#include "foundation/json.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace qd {

namespace {

// Reads one text with a single cursor, p_, which the parse methods advance. A method that fails
// returns nullopt and its callers pass that straight up. Blanks are skipped by the callers, so
// parseValue needs p_ on the first byte of a value. The text and the key map are held by pointer
// and reference, so both must outlive the parser.
class Parser {
 public:
  Parser(const char* data, qsizetype size, JSONDocumentReader::Keys& keys)
      : p_(data), begin_(p_), end_(p_ + size), keys_(keys) {}

  std::optional<Value> parseDocument(JSONParseError* error) {
    skipBlanks();
    std::optional<Value> value = parseValue(0);
    if (value) {
      skipBlanks();
      if (p_ != end_) {
        value.reset();
        fail("unexpected text after the value");
      }
    }
    // On success *error is left untouched, so callers must look at the returned optional first.
    if (!value && error) *error = error_;
    return value;
  }

  // Reads one value at the very start of the text and ignores what follows it; *length tells the
  // caller where to go on. Leading blanks are not skipped and fail as an unexpected character.
  std::optional<Value> parsePrefix(int depth, qsizetype* length, JSONParseError* error) {
    std::optional<Value> value = parseValue(depth);
    if (!value && error) *error = error_;
    if (value && length) *length = p_ - begin_;
    return value;
  }

 private:
  std::optional<Value> parseValue(int depth) {
    // Bounds the recursion, and with it the stack. Objects and arrays pass depth + 1, so a value
    // at exactly kJSONMaxDepth is still read and one level deeper is refused.
    if (depth > kJSONMaxDepth) return fail("nesting too deep");
    if (p_ == end_) return fail("unexpected end of text");
    switch (*p_) {
      case '{': return parseObject(depth);
      case '[': return parseArray(depth);
      case '"': {
        std::optional<QString> s = parseString();
        if (!s) return std::nullopt;
        return Value(*s);
      }
      case 't': return literal("true", Value(true));
      case 'f': return literal("false", Value(false));
      case 'n': return literal("null", Value::null());
      default: return parseNumber();
    }
  }

  std::optional<Value> parseObject(int depth) {
    ++p_;
    ValueObject object;
    skipBlanks();
    if (consume('}')) return Value(std::move(object));
    while (true) {
      skipBlanks();
      // Also reached after a comma, so {"a":1,} fails here.
      if (p_ == end_ || *p_ != '"') return fail("expected a string key");
      std::optional<QString> key = parseKey();
      if (!key) return std::nullopt;
      skipBlanks();
      if (!consume(':')) return fail("expected ':'");
      skipBlanks();
      std::optional<Value> member = parseValue(depth + 1);
      if (!member) return std::nullopt;
      // A repeated key keeps its last value: {"a":1,"a":2} gives a = 2.
      object.insert_or_assign(std::move(*key), std::move(*member));
      skipBlanks();
      if (consume('}')) return Value(std::move(object));
      if (!consume(',')) return fail("expected ',' or '}'");
    }
  }

  std::optional<Value> parseArray(int depth) {
    ++p_;
    ValueArray array;
    skipBlanks();
    if (consume(']')) return Value(std::move(array));
    while (true) {
      skipBlanks();
      // After a comma a value must follow: in [1,] the bracket reaches parseNumber and is refused
      // there.
      std::optional<Value> element = parseValue(depth + 1);
      if (!element) return std::nullopt;
      array.push_back(std::move(*element));
      skipBlanks();
      if (consume(']')) return Value(std::move(array));
      if (!consume(',')) return fail("expected ',' or ']'");
    }
  }

  // The keys of a document's objects repeat (a change log holds thousands of records with the
  // same few keys): each spelling is made once and shared by every object that uses it.
  std::optional<QString> parseKey() {
    const char* start = p_ + 1;
    const char* plain = plainRunEnd(start);
    // p_ still stands on the opening quotation mark, so parseString can start over. A key with an
    // escape takes that way and is not shared.
    if (plain == end_ || *plain != '"') return parseString();
    const std::string_view spelling(start, size_t(plain - start));
    auto known = keys_.find(spelling);
    if (known == keys_.end())
      known = keys_.emplace(std::string(spelling), QString::fromUtf8(start, plain - start)).first;
    p_ = plain + 1;
    return known->second;
  }

  // Where the characters that stand for themselves end, from `from` on.
  const char* plainRunEnd(const char* from) const {
    while (from != end_ && *from != '"' && *from != '\\' && static_cast<unsigned char>(*from) >= 0x20) ++from;
    // The run may stop at the end, a quotation mark, a backslash or a control byte, and the caller
    // has to tell which. Without the unsigned cast, bytes from 0x80 up would be negative where
    // char is signed and would stop the run too.
    return from;
  }

  std::optional<QString> parseString() {
    ++p_;  // opening quotation mark
    // Most strings hold no escape: made straight from the document's bytes.
    if (const char* plain = plainRunEnd(p_); plain != end_ && *plain == '"') {
      QString text = QString::fromUtf8(p_, plain - p_);
      p_ = plain + 1;
      return text;
    }
    // Plain runs and decoded escapes are gathered as UTF-8 and turned into a QString once, at the
    // closing quotation mark.
    QByteArray utf8;
    while (true) {
      const char* run = p_;
      p_ = plainRunEnd(p_);
      utf8.append(run, p_ - run);
      if (p_ == end_) return failText("unterminated string");
      if (*p_ == '"') {
        ++p_;
        return QString::fromUtf8(utf8);
      }
      if (*p_ != '\\') return failText("control character in string");
      ++p_;
      if (p_ == end_) return failText("unterminated escape");
      const char c = *p_++;
      switch (c) {
        case '"': utf8 += '"'; break;
        case '\\': utf8 += '\\'; break;
        case '/': utf8 += '/'; break;
        case 'b': utf8 += '\b'; break;
        case 'f': utf8 += '\f'; break;
        case 'n': utf8 += '\n'; break;
        case 'r': utf8 += '\r'; break;
        case 't': utf8 += '\t'; break;
        case 'u': {
          std::optional<char32_t> cp = parseUnicodeEscape();
          if (!cp) return std::nullopt;
          utf8 += QString::fromUcs4(&*cp, 1).toUtf8();
          break;
        }
        default:
          return failText("unknown escape");
      }
    }
  }

  // After "\u": four hex digits, and a second escape when they open a surrogate pair.
  std::optional<char32_t> parseUnicodeEscape() {
    std::optional<char16_t> high = hex4();
    if (!high) return std::nullopt;
    if (QChar::isHighSurrogate(*high) && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
      const char* save = p_;
      p_ += 2;
      std::optional<char16_t> low = hex4();
      if (low && QChar::isLowSurrogate(*low)) return QChar::surrogateToUcs4(*high, *low);
      // The second escape is no low half, so the main loop reads it again as a character of its
      // own. If it had a bad digit, that second reading fails as well.
      p_ = save;
    }
    // A lone surrogate cannot be written as UTF-8.
    if (QChar::isSurrogate(*high)) return char32_t(0xFFFD);
    return char32_t(*high);
  }

  std::optional<char16_t> hex4() {
    if (end_ - p_ < 4) {
      fail("short \\u escape");
      return std::nullopt;
    }
    char16_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      v <<= 4;
      if (c >= '0' && c <= '9') v |= c - '0';
      else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
      else {
        fail("bad hex digit in \\u escape");
        return std::nullopt;
      }
    }
    return v;
  }

  // Checks the JSON grammar first, then converts the same bytes to the first type that holds them:
  // int64_t, Decimal, double. A fraction or exponent rules out the integer, so 1e3 becomes a
  // Decimal.
  std::optional<Value> parseNumber() {
    const char* start = p_;
    bool integral = true;
    consume('-');
    // A leading zero ends the integer part: 01 reads as 0, and the 1 is left for the caller to
    // refuse.
    if (consume('0')) {
    } else if (p_ != end_ && *p_ >= '1' && *p_ <= '9') {
      skipDigits();
    } else {
      return fail("unexpected character");
    }
    if (consume('.')) {
      integral = false;
      if (!skipDigits()) return fail("digits expected after '.'");
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      integral = false;
      if (!consume('+')) consume('-');
      if (!skipDigits()) return fail("digits expected in exponent");
    }
    if (integral) {
      int64_t i = 0;
      const auto [end, failed] = std::from_chars(start, p_, i);
      // 9223372036854775808 is one too many for int64_t and goes on to Decimal.
      if (failed == std::errc() && end == p_) return Value(i);
    }
    const QByteArray lexeme(start, p_ - start);
    const std::optional<Decimal> d = Decimal::fromString(QString::fromLatin1(lexeme));
    if (d && !d->isNaN()) return Value(*d);
    // A number no Decimal and no double can hold is an error: 0 or infinity in its place would
    // be a wrong value read as a right one.
    bool ok = false;
    const double value = lexeme.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
      // Puts the error offset at the number's first character instead of past its end.
      p_ = start;
      return fail("number out of range");
    }
    return Value(value);
  }

  // Returns false when no digit was there, which is how "1." and "1e" are caught.
  bool skipDigits() {
    const char* start = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ != start;
  }

  std::optional<Value> literal(const char* word, Value value) {
    const size_t n = std::strlen(word);
    // The length test must come first, or memcmp could read past the end. Only the word itself is
    // compared: in "truex" the x is left for the caller.
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return fail("unexpected character");
    p_ += n;
    return value;
  }

  void skipBlanks() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool consume(char c) {
    if (p_ != end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }

  std::nullopt_t fail(const char* message) {
    // The first failure wins, so rereading an escape cannot replace its message or offset.
    if (error_.message.isEmpty()) {
      error_.message = QString::fromLatin1(message);
      error_.offset = p_ - begin_;
    }
    return std::nullopt;
  }
  std::optional<QString> failText(const char* message) { return fail(message); }

  const char* p_;
  const char* begin_;
  const char* end_;
  JSONParseError error_;
  JSONDocumentReader::Keys& keys_;
};

}  // namespace

std::optional<Value> parseJSON(const QByteArray& utf8, JSONParseError* error) {
  return JSONDocumentReader().parse(utf8, error);
}

std::optional<Value> parseJSONValue(QByteArrayView utf8, int depth, qsizetype* length, JSONParseError* error) {
  JSONDocumentReader::Keys keys;
  return Parser(utf8.data(), utf8.size(), keys).parsePrefix(depth, length, error);
}

// keys_ stays with the reader, so later documents reuse the key strings of earlier ones.
std::optional<Value> JSONDocumentReader::parse(QByteArrayView utf8, JSONParseError* error) {
  return Parser(utf8.data(), utf8.size(), keys_).parseDocument(error);
}

// Error offsets count bytes of the converted UTF-8, not QString positions: "é" counts as two.
std::optional<Value> parseJSON(const QString& text, JSONParseError* error) { return parseJSON(text.toUtf8(), error); }

}  // namespace qd
