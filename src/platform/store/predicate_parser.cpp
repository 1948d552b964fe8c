// The format-text reader of Predicate::parse: a recursive-descent parser over a small
// tokenizer. Precedence, loosest first: OR, AND, NOT, comparison.

#include "platform/store/predicate.h"
#include "platform/store/text_fold.h"

#include <QHash>

namespace qd {
namespace {

// Thrown by Parser::fail and caught in Predicate::parse, so it does not reach callers.
struct ParseError {
  QString message;
};

// Reads one text once, from left to right. Each parse method starts at pos_, moves it past what it
// read, and leaves by an exception when the text does not fit, so callers need no error checks.
// The chain parseOr, parseAnd, parseNot, parsePrimary gives the precedence, since each level takes
// its operands from the next tighter one.
class Parser {
 public:
  Parser(const QString& text, const std::vector<Value>& arguments) : text_(text), arguments_(arguments) {}

  Predicate parseAll() {
    Predicate result = parseOr();
    skipBlanks();
    // A complete predicate followed by more text is an error: "a == 1 b" fails at the b instead of
    // ignoring it.
    if (pos_ < text_.size()) fail("unexpected text");
    // Arguments must be used up exactly; a surplus one usually means that the text and the
    // argument list have drifted apart.
    if (nextArgument_ != arguments_.size()) fail("more arguments than placeholders");
    return result;
  }

 private:
  [[noreturn]] void fail(const QString& message) const {
    // The offset is the cursor at the time of failure, counted from 0, so it can lie just past the
    // token at fault.
    throw ParseError{QString("%1 at offset %2").arg(message).arg(pos_)};
  }

  void skipBlanks() {
    while (pos_ < text_.size() && text_.at(pos_).isSpace()) ++pos_;
  }

  // Accepts a keyword (case-insensitive, whole word) or a symbol at the cursor.
  bool accept(const QString& token) {
    // Blanks stay consumed even when the token does not match, which lets callers try one token
    // after another.
    skipBlanks();
    if (text_.mid(pos_, token.size()).compare(token, Qt::CaseInsensitive) != 0) return false;
    qsizetype end = pos_ + token.size();
    // Keeps "ORDER" from being read as OR followed by "DER". Symbols skip this test, so "a==b"
    // needs no blanks.
    if (token.at(0).isLetter() && end < text_.size() && isWordChar(text_.at(end))) return false;
    pos_ = end;
    return true;
  }

  static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

  Predicate parseOr() {
    std::vector<Predicate> parts{parseAnd()};
    while (accept("OR") || accept("||")) parts.push_back(parseAnd());
    // With one part orPredicate returns that part, so levels without an operator add no node to
    // the tree.
    return Predicate::orPredicate(std::move(parts));
  }

  Predicate parseAnd() {
    std::vector<Predicate> parts{parseNot()};
    while (accept("AND") || accept("&&")) parts.push_back(parseNot());
    return Predicate::andPredicate(std::move(parts));
  }

  Predicate parseNot() {
    // Calls itself, so "NOT NOT a == 1" works. The operand is a whole comparison but not an AND:
    // "NOT a == 1 AND b == 2" reads as (NOT a == 1) AND b == 2.
    if (accept("NOT")) return Predicate::notPredicate(parseNot());
    skipBlanks();
    // A "!" before "=" belongs to the operator "!=" and is not taken as a negation.
    if (pos_ + 1 < text_.size() && text_.at(pos_) == '!' && text_.at(pos_ + 1) != '=') {
      ++pos_;
      return Predicate::notPredicate(parseNot());
    }
    return parsePrimary();
  }

  Predicate parsePrimary() {
    // Tried before operands, because parseOperand would read these words as key paths.
    if (accept("TRUEPREDICATE")) return Predicate::truePredicate();
    if (accept("FALSEPREDICATE")) return Predicate::falsePredicate();
    skipBlanks();
    // A parenthesis opens a sub-predicate; operands are never parenthesised here.
    if (accept("(")) {
      Predicate inner = parseOr();
      if (!accept(")")) fail("missing \")\"");
      return inner;
    }
    Expression left = parseOperand();
    ComparisonOperator op = parseOperator();
    int options = parseOptions();
    Expression right = parseOperand();
    return Predicate::comparison(std::move(left), op, std::move(right), options);
  }

  ComparisonOperator parseOperator() {
    struct Spelling {
      const char* text;
      ComparisonOperator op;
    };
    // Longer spellings first, so "<=" is not read as "<".
    static const Spelling kSpellings[] = {
        {"==", ComparisonOperator::Equal},          {"!=", ComparisonOperator::NotEqual},
        {"<>", ComparisonOperator::NotEqual},       {"<=", ComparisonOperator::LessOrEqual},
        {"=<", ComparisonOperator::LessOrEqual},    {">=", ComparisonOperator::GreaterOrEqual},
        {"=>", ComparisonOperator::GreaterOrEqual}, {"<", ComparisonOperator::Less},
        {">", ComparisonOperator::Greater},         {"=", ComparisonOperator::Equal},
        {"BEGINSWITH", ComparisonOperator::BeginsWith}, {"ENDSWITH", ComparisonOperator::EndsWith},
        {"CONTAINS", ComparisonOperator::Contains}, {"IN", ComparisonOperator::In}};
    // The first spelling that matches wins, so the order of the table matters: were "=" tried
    // before "==", the second "=" would be left for the operand.
    for (const auto& spelling : kSpellings)
      if (accept(spelling.text)) return spelling.op;
    fail("expected a comparison operator");
  }

  int parseOptions() {
    // The bracket must touch the operator: blanks are not skipped, so in "CONTAINS [c]" the "[" is
    // met as an operand and fails.
    if (pos_ >= text_.size() || text_.at(pos_) != '[') return 0;
    qsizetype close = text_.indexOf(']', pos_);
    if (close < 0) fail("missing \"]\"");
    int options = 0;
    // Letters may come in either case and order, and may repeat; empty brackets mean no folding.
    for (QChar c : text_.mid(pos_ + 1, close - pos_ - 1)) {
      if (c.toLower() == 'c') options |= kFoldCase;
      else if (c.toLower() == 'd') options |= kFoldDiacritics;
      else fail("unknown comparison option");
    }
    pos_ = close + 1;
    return options;
  }

  // %@ and %K draw from the same list in the order they stand in the text, including placeholders
  // inside arrays.
  const Value& nextArgument() {
    if (nextArgument_ >= arguments_.size()) fail("fewer arguments than placeholders");
    return arguments_[nextArgument_++];
  }

  Expression parseOperand() {
    skipBlanks();
    if (pos_ >= text_.size()) fail("expected an operand");
    // The argument goes in as a finished value and is never read as format text, so quotes or
    // operators inside it have no effect.
    if (accept("%@")) return Expression::constant(nextArgument());
    if (accept("%K")) {
      const Value& key = nextArgument();
      if (!key.isString() || key.toString().isEmpty()) fail("%K needs a key text");
      // Skips the literal look-up below, so a key named "no" or "null" can be reached through %K
      // though not by writing it out.
      return Expression::keyPath(key.toString());
    }
    QChar c = text_.at(pos_);
    if (c == '"' || c == '\'') return Expression::constant(parseString());
    if (c == '{') return Expression::constant(parseArray());
    // A sign or a dot starts a number only when a digit or a dot follows, as in "-5" or ".5".
    if (c.isDigit() || ((c == '-' || c == '+' || c == '.') && pos_ + 1 < text_.size() &&
                        (text_.at(pos_ + 1).isDigit() || text_.at(pos_ + 1) == '.')))
      return Expression::constant(parseNumber());
    static const QHash<QString, Value> kLiterals = {{"true", true},          {"yes", true},
                                                    {"false", false},        {"no", false},
                                                    {"nil", Value::null()}, {"null", Value::null()}};
    // The whole word is read before the literal look-up, so "nil" is a constant while "nilable"
    // and "nil.x" are key paths.
    QString word = parseKeyPath();
    auto literal = kLiterals.constFind(word.toLower());
    if (literal != kLiterals.constEnd()) return Expression::constant(*literal);
    return Expression::keyPath(word);
  }

  QString parseKeyPath() {
    qsizetype start = pos_;
    // "@" is allowed for the sake of "items.@count"; Expression::keyPath then splits off the
    // count.
    while (pos_ < text_.size() && (isWordChar(text_.at(pos_)) || text_.at(pos_) == '.' || text_.at(pos_) == '@'))
      ++pos_;
    if (pos_ == start) fail("expected a key path");
    return text_.mid(start, pos_ - start);
  }

  Value parseString() {
    QChar quote = text_.at(pos_++);
    QString result;
    while (pos_ < text_.size() && text_.at(pos_) != quote) {
      // A backslash makes the next character literal, so \" gives a quote and \n gives the letter
      // n, not a line break.
      if (text_.at(pos_) == '\\' && pos_ + 1 < text_.size()) ++pos_;
      result += text_.at(pos_++);
    }
    if (pos_ >= text_.size()) fail("unterminated text");
    ++pos_;
    return Value(result);
  }

  Value parseNumber() {
    qsizetype start = pos_;
    if (text_.at(pos_) == '-' || text_.at(pos_) == '+') ++pos_;
    // A sign continues the number only right after an "e": "1e-5" is one number, while "5-3" stops
    // after the 5. The loop gathers characters loosely and leaves the check to
    // Decimal::fromString.
    while (pos_ < text_.size() && (text_.at(pos_).isDigit() || text_.at(pos_) == '.' ||
                                   text_.at(pos_).toLower() == 'e' ||
                                   ((text_.at(pos_) == '-' || text_.at(pos_) == '+') &&
                                    text_.at(pos_ - 1).toLower() == 'e')))
      ++pos_;
    QString lexeme = text_.mid(start, pos_ - start);
    auto decimal = Decimal::fromString(lexeme);
    if (!decimal) fail("invalid number \"" + lexeme + "\"");
    // An integral number beyond the int64 range, such as 9223372036854775808, stays a Decimal.
    if (decimal->isInteger()) {
      if (auto integer = decimal->toInt64()) return Value(*integer);
    }
    return Value(*decimal);
  }

  Value parseArray() {
    ++pos_;  // "{"
    ValueArray elements;
    if (accept("}")) return Value(elements);
    do {
      // Elements are full operands, so nested arrays and %@ work. A trailing comma fails, as "}"
      // is not an operand.
      Expression element = parseOperand();
      if (element.isKeyPath()) fail("arrays hold constants only");
      elements.push_back(element.constantValue());
    } while (accept(","));
    if (!accept("}")) fail("missing \"}\"");
    return Value(elements);
  }

  // Both references belong to the caller of Predicate::parse and must outlive the parser, which
  // lives for a single expression there.
  const QString& text_;
  const std::vector<Value>& arguments_;
  qsizetype pos_ = 0;
  size_t nextArgument_ = 0;
};

}  // namespace

std::optional<Predicate> Predicate::parse(const QString& format, const std::vector<Value>& arguments,
                                          QString* error) {
  try {
    return Parser(format, arguments).parseAll();
  } catch (const ParseError& parseError) {
    // Written on failure only; on success the caller's text keeps its old content.
    if (error) *error = parseError.message;
    return std::nullopt;
  }
}

}  // namespace qd
