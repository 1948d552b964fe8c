/*
 * Builds predicate trees, evaluates them in memory and prints them as text. A Predicate holds a
 * shared pointer to a constant node, so copying one copies a pointer, and a subtree may sit in
 * several trees. The factory functions fill a node completely before wrapping it. Evaluation walks
 * down the tree, reads both operands of a comparison from the KeyValueSource, and hands them to
 * compareValues, which picks the equality, ordering, text or membership helper. The helpers share
 * the fold options, so both sides of a text comparison are folded alike.
 */
#include "platform/store/predicate.h"

#include "platform/kit/log.h"
#include "platform/store/text_fold.h"

#include <QSet>

#include <cmath>
#include <optional>

namespace qd {

// The kind decides which fields count: left, right, op, options and constantTexts belong to a
// comparison, children to And, Or and Not. Predicates hold it as const, so a filled node may be
// read from several threads.
struct Predicate::Node {
  Kind kind = Kind::True;
  Expression left;
  Expression right;
  ComparisonOperator op = ComparisonOperator::Equal;
  int options = 0;
  std::vector<Predicate> children;
  // For `text IN {constant texts}` without folding: the texts, so that a sync run's match of
  // each row against hundreds of uids is one look-up. Unfolded texts are equal exactly when
  // their strings are, so this answers as the scan of the array would.
  std::optional<QSet<QString>> constantTexts;
};

Expression Expression::constant(Value value) {
  Expression e;
  e.value_ = std::move(value);
  return e;
}

Expression Expression::keyPath(QString path) {
  Expression e;
  e.isKeyPath_ = true;
  // Chopping 7 removes the dot too: "tags.@count" leaves "tags", while a bare "@count" leaves an
  // empty path. "x@count", with no dot, stays an ordinary path.
  if (path == "@count" || path.endsWith(".@count")) {
    e.count_ = true;
    path.chop(path == "@count" ? 6 : 7);
  }
  e.path_ = std::move(path);
  return e;
}

Value Expression::evaluate(const KeyValueSource& source) const {
  // A constant never asks the source, so it has the same value for each record.
  if (!isKeyPath_) return value_;
  Value value = source.valueForKeyPath(path_);
  if (!count_) return value;
  return Value(static_cast<int64_t>(value.size()));
}

namespace {

QString quoted(const QString& text) {
  QString escaped = text;
  // Backslashes must be doubled before quotes are escaped. The other way round, the backslash put
  // before a quote would itself be doubled and the quote would end the text early.
  escaped.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + escaped + '"';
}

// Text for reading rather than storing: the CAST, hex and object forms are not operands that the
// format parser accepts.
QString describeValue(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Missing:
    case Value::Kind::Null: return "nil";
    case Value::Kind::Bool: return value.toBool() ? "TRUE" : "FALSE";
    case Value::Kind::Int: return QString::number(value.toInt());
    // 17 significant digits tell any two doubles apart, so 0.1 prints as 0.10000000000000001.
    case Value::Kind::Double: return QString::number(value.toDouble(), 'g', 17);
    case Value::Kind::Decimal: return value.asDecimal()->toString();
    case Value::Kind::String: return quoted(value.toString());
    case Value::Kind::Url: return quoted(value.toUrl().toString());
    // Converted to UTC so that the same instant prints alike whatever zone the date carries.
    case Value::Kind::Date: return "CAST(" + quoted(value.toDate().toUTC().toString(Qt::ISODateWithMs)) + ")";
    case Value::Kind::Bytes: return "<" + QString::fromLatin1(value.toBytes().toHex()) + ">";
    case Value::Kind::Array: {
      QStringList parts;
      for (const Value& element : value.toArray()) parts << describeValue(element);
      return "{" + parts.join(", ") + "}";
    }
    case Value::Kind::Object: return "<object>";
  }
  return {};
}

// The condition for calling compareNumbers, which must hold for both sides: that function
// dereferences the number it gets without checking for other kinds.
bool isNumeric(const Value& v) { return v.isNumber() || v.isBool(); }

// An integer against a double exactly, as SQLite compares them: converting the integer to a
// double would make 2^53 + 1 equal to 2^53.
std::partial_ordering compareIntWithDouble(int64_t i, double d) {
  // NaN has to leave first, because it passes both range tests below and has no integer to convert
  // to.
  if (std::isnan(d)) return std::partial_ordering::unordered;
  // 2^63 as a double; every double in [-2^63, 2^63) converts to int64 exactly after flooring.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // These range tests also catch the infinities. They must precede the cast, since converting a
  // double outside the int64 range is undefined.
  if (d >= kTwoTo63) return std::partial_ordering::less;
  if (d < -kTwoTo63) return std::partial_ordering::greater;
  const double whole = std::floor(d);
  const auto floor = static_cast<int64_t>(whole);
  // The floor decides unless it equals i. For i = 3 and d = 2.5 the floor is 2, so i is greater;
  // for i = 2 the floors tie and the fraction makes i less. Flooring matters below zero: -2.5
  // gives -3, so -2 is greater, where truncation to -2 would give less.
  if (i != floor) return i <=> floor;
  return whole == d ? std::partial_ordering::equivalent : std::partial_ordering::less;
}

// Booleans count as 0 and 1 in numeric comparisons, as stored flags do.
std::partial_ordering compareNumbers(const Value& a, const Value& b) {
  auto asNumberValue = [](const Value& v) { return v.isBool() ? Value(int64_t{v.toBool() ? 1 : 0}) : v; };
  Value x = asNumberValue(a), y = asNumberValue(b);
  if (x.isInt() && y.isInt()) return x.toInt() <=> y.toInt();
  if (x.isInt() && y.isDouble()) return compareIntWithDouble(x.toInt(), y.toDouble());
  // Comparing 0 with an ordering reverses it: less becomes greater, and unordered stays unordered.
  if (x.isDouble() && y.isInt()) return 0 <=> compareIntWithDouble(y.toInt(), x.toDouble());
  // One Decimal operand is enough to compare both as Decimal. A side that has no Decimal form
  // makes the pair unordered.
  if (x.isDecimal() || y.isDecimal()) {
    auto dx = x.asDecimal(), dy = y.asDecimal();
    if (!dx || !dy) return std::partial_ordering::unordered;
    return *dx <=> *dy;
  }
  // Only two doubles get this far, as the branches above take the pairs with an integer or a
  // Decimal.
  return *x.asDouble() <=> *y.asDouble();
}

// Ordering of two set values of comparable kinds; unordered otherwise.
std::partial_ordering orderValues(const Value& a, const Value& b, int options) {
  if (isNumeric(a) && isNumeric(b)) return compareNumbers(a, b);
  if (a.isString() && b.isString()) {
    // The sign of the code point comparison becomes the ordering, so equal folded texts satisfy
    // both <= and >=.
    int c = compareCodePoints(foldText(a.toString(), options), foldText(b.toString(), options));
    return c <=> 0;
  }
  if (a.isDate() && b.isDate()) return a.toDate().toMSecsSinceEpoch() <=> b.toDate().toMSecsSinceEpoch();
  // An unordered result compares false with <, <=, > and >= alike, so a text against a number, or
  // nil against anything, fails all four.
  return std::partial_ordering::unordered;
}

bool valuesEqual(const Value& a, const Value& b, int options) {
  // Settles unset values first, so the code below sees two set values and nil equals nothing but
  // nil.
  if (a.isNone() || b.isNone()) return a.isNone() && b.isNone();
  // An unordered result is not 0, so NaN equals nothing, itself included, and "!=" is true for it.
  if (isNumeric(a) && isNumeric(b)) return compareNumbers(a, b) == 0;
  if (a.isString() && b.isString()) {
    // Unfolded texts compare in place: a sync run matches thousands of uids against each row.
    if (options == kFoldNone) return a == b;
    return foldText(a.toString(), options) == foldText(b.toString(), options);
  }
  // Compared as milliseconds since the epoch, so two dates in different zones are equal when they
  // name the same instant.
  if (a.isDate() && b.isDate()) return a.toDate().toMSecsSinceEpoch() == b.toDate().toMSecsSinceEpoch();
  // Other kinds and mixed kinds use the equality of Value itself; the fold options have no effect
  // here.
  return a == b;
}

bool textOperator(const Value& haystack, ComparisonOperator op, const Value& needle, int options) {
  // The empty needle is turned away here because QString::contains would find it.
  if (!haystack.isString() || !needle.isString() || needle.toString().isEmpty()) return false;
  QString h = foldText(haystack.toString(), options), n = foldText(needle.toString(), options);
  switch (op) {
    case ComparisonOperator::BeginsWith: return h.startsWith(n);
    case ComparisonOperator::EndsWith: return h.endsWith(n);
    default: return h.contains(n);
  }
}

// A linear scan that stops at the first match. It follows the rules of valuesEqual, so TRUE is
// found in {1} and nil in {nil}.
bool anyElementEquals(const Value& collection, const Value& element, int options) {
  for (const Value& candidate : collection.toArray())
    if (valuesEqual(candidate, element, options)) return true;
  return false;
}

}  // namespace

bool compareValues(const Value& left, ComparisonOperator op, const Value& right, int options) {
  switch (op) {
    case ComparisonOperator::Equal: return valuesEqual(left, right, options);
    // A plain negation, so "!=" is true where the values are unset or cannot be compared, unlike
    // the ordering operators.
    case ComparisonOperator::NotEqual: return !valuesEqual(left, right, options);
    case ComparisonOperator::Less: return orderValues(left, right, options) < 0;
    case ComparisonOperator::LessOrEqual: return orderValues(left, right, options) <= 0;
    case ComparisonOperator::Greater: return orderValues(left, right, options) > 0;
    case ComparisonOperator::GreaterOrEqual: return orderValues(left, right, options) >= 0;
    case ComparisonOperator::Contains:
      // With an array on the left this asks for membership, otherwise for a substring.
      if (left.isArray()) return anyElementEquals(left, right, options);
      return textOperator(left, op, right, options);
    case ComparisonOperator::BeginsWith:
    case ComparisonOperator::EndsWith: return textOperator(left, op, right, options);
    case ComparisonOperator::In:
      if (right.isArray()) return anyElementEquals(right, left, options);
      // The operands swap places: "ab" IN "cabs" asks whether "cabs" contains "ab".
      return textOperator(right, ComparisonOperator::Contains, left, options);
  }
  return false;
}

QString Expression::description() const {
  if (!isKeyPath_) return describeValue(value_);
  if (!count_) return path_;
  return path_.isEmpty() ? "@count" : path_ + ".@count";
}

Predicate Predicate::truePredicate() {
  // One node serves every caller; the static is built once, on first use, even with several
  // threads.
  static const Predicate kTrue(std::make_shared<Node>(Node{Kind::True}));
  return kTrue;
}

Predicate Predicate::falsePredicate() {
  static const Predicate kFalse(std::make_shared<Node>(Node{Kind::False}));
  return kFalse;
}

namespace {

// Gives no set whenever a look-up could differ from the scan: with folding, a key path on the
// right, or an element that is not text, as in {"a", 1}. Evaluation then scans the array. An empty
// array gives an empty set, which matches nothing, just as the scan would.
std::optional<QSet<QString>> constantTextSet(ComparisonOperator op, const Expression& right, int options) {
  if (op != ComparisonOperator::In || options != kFoldNone || right.isKeyPath()) return std::nullopt;
  const Value& array = right.constantValue();
  if (!array.isArray()) return std::nullopt;
  QSet<QString> texts;
  texts.reserve(static_cast<qsizetype>(array.size()));
  for (const Value& element : array.toArray()) {
    if (!element.isString()) return std::nullopt;
    texts.insert(element.toString());
  }
  return texts;
}

}  // namespace

Predicate Predicate::comparison(Expression left, ComparisonOperator op, Expression right, int options) {
  auto node = std::make_shared<Node>();
  node->kind = Kind::Comparison;
  node->left = std::move(left);
  node->right = std::move(right);
  node->op = op;
  // Drops bits other than the two fold options, which would otherwise make an unfolded comparison
  // miss the kFoldNone tests.
  node->options = options & (kFoldCase | kFoldDiacritics);
  // Reads the operand from the node, because the parameter has already been moved from.
  node->constantTexts = constantTextSet(node->op, node->right, node->options);
  return Predicate(std::move(node));
}

Predicate Predicate::compare(const QString& keyPath, ComparisonOperator op, Value value, int options) {
  return comparison(Expression::keyPath(keyPath), op, Expression::constant(std::move(value)), options);
}

namespace {

Predicate::Kind compoundKind(bool isAnd) { return isAnd ? Predicate::Kind::And : Predicate::Kind::Or; }

}  // namespace

Predicate Predicate::andPredicate(std::vector<Predicate> children) {
  // AND of nothing excludes nothing, so it is TRUE. A single child is returned as it is, which
  // keeps And nodes at two or more children.
  if (children.empty()) return truePredicate();
  if (children.size() == 1) return children.front();
  auto node = std::make_shared<Node>();
  node->kind = compoundKind(true);
  node->children = std::move(children);
  return Predicate(std::move(node));
}

Predicate Predicate::orPredicate(std::vector<Predicate> children) {
  // OR of nothing is FALSE, so a filter built from an empty list of alternatives matches no
  // record.
  if (children.empty()) return falsePredicate();
  if (children.size() == 1) return children.front();
  auto node = std::make_shared<Node>();
  node->kind = compoundKind(false);
  node->children = std::move(children);
  return Predicate(std::move(node));
}

// Does not simplify: negating a Not node wraps it in another. Evaluation and printing rely on
// there being exactly one child.
Predicate Predicate::notPredicate(Predicate child) {
  auto node = std::make_shared<Node>();
  node->kind = Kind::Not;
  node->children = {std::move(child)};
  return Predicate(std::move(node));
}

Predicate Predicate::format(const QString& format, const std::vector<Value>& arguments) {
  QString error;
  auto predicate = parse(format, arguments, &error);
  if (predicate) return *predicate;
  LumoLog::shared().logLevel(kLogWarning, __FILE__, __func__, __LINE__, std::nullopt,
                             "Predicate format \"" + format + "\" is invalid: " + error);
  // The caller gets a usable predicate, so the log entry, which quotes the format text, is the
  // only sign of the failure.
  return falsePredicate();
}

// Nests rather than flattens: a.andWith(b).andWith(c) is an And of (a AND b) and c.
Predicate Predicate::andWith(const Predicate& other) const { return andPredicate({*this, other}); }
Predicate Predicate::orWith(const Predicate& other) const { return orPredicate({*this, other}); }

Predicate::Kind Predicate::kind() const { return node_->kind; }
const Expression& Predicate::left() const { return node_->left; }
const Expression& Predicate::right() const { return node_->right; }
ComparisonOperator Predicate::comparisonOperator() const { return node_->op; }
int Predicate::options() const { return node_->options; }
const std::vector<Predicate>& Predicate::children() const { return node_->children; }

bool Predicate::evaluate(const KeyValueSource& source) const {
  switch (node_->kind) {
    case Kind::True: return true;
    case Kind::False: return false;
    case Kind::Comparison: {
      Value left = node_->left.evaluate(source);
      // The set holds texts only, so another kind of left value takes the general path.
      if (node_->constantTexts && left.isString()) return node_->constantTexts->contains(left.toString());
      return compareValues(left, node_->op, node_->right.evaluate(source), node_->options);
    }
    case Kind::And:
      // Stops at the first false child, so a cheap or selective condition placed first saves work.
      for (const auto& child : node_->children)
        if (!child.evaluate(source)) return false;
      return true;
    case Kind::Or:
      for (const auto& child : node_->children)
        if (child.evaluate(source)) return true;
      return false;
    // Logic has two values here, with no "unknown" as in SQL: for an unset x, "x < 5" is false and
    // NOT (x < 5) is therefore true.
    case Kind::Not: return !node_->children.front().evaluate(source);
  }
  return false;
}

QString Predicate::description() const {
  // Indexed by the numeric value of ComparisonOperator, so this list must follow the order of that
  // enum.
  static const char* const kOperators[] = {"==", "!=", "<", "<=", ">", ">=", "BEGINSWITH", "ENDSWITH",
                                           "CONTAINS", "IN"};
  switch (node_->kind) {
    case Kind::True: return "TRUEPREDICATE";
    case Kind::False: return "FALSEPREDICATE";
    case Kind::Comparison: {
      QString options;
      // Written directly after the operator, because the parser looks for "[" there without
      // skipping blanks.
      if (node_->options) {
        options = "[";
        if (node_->options & kFoldCase) options += 'c';
        if (node_->options & kFoldDiacritics) options += 'd';
        options += "]";
      }
      return node_->left.description() + " " + kOperators[static_cast<int>(node_->op)] + options + " " +
             node_->right.description();
    }
    case Kind::And:
    case Kind::Or: {
      QStringList parts;
      // Parentheses keep the nesting visible whatever the precedence of the operators inside.
      for (const auto& child : node_->children) parts << "(" + child.description() + ")";
      return parts.join(node_->kind == Kind::And ? " AND " : " OR ");
    }
    case Kind::Not: return "NOT (" + node_->children.front().description() + ")";
  }
  return {};
}

}  // namespace qd
