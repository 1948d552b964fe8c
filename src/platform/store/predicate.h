// Predicates: one immutable tree type for every filter of the system.
//
// A predicate is built in code or parsed from a format text ("(deleted_ <> TRUE) AND uid =
// %@"), evaluated in memory against anything that answers key paths (the reference
// meaning), and compiled to SQL by the store with the same results (sql_predicate.h).
//
// Meaning of the nil rules: "==" with an unset value is true only against nil, "!=" is its
// negation (so "x != TRUE" keeps records where x is unset); ordering comparisons and the
// text operators are false when either side is unset; a text operator with an empty
// needle is false. Values are immutable and safe to share between threads.

#ifndef QUILLDESK_PLATFORM_STORE_PREDICATE_H_
#define QUILLDESK_PLATFORM_STORE_PREDICATE_H_

#include "platform/kit/value.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

// Anything a predicate can be evaluated against: records, plain values, rows of a store.
class KeyValueSource {
 public:
  virtual ~KeyValueSource() = default;
  // The value at a dotted key path; missing when there is none.
  virtual Value valueForKeyPath(const QString& keyPath) const = 0;
};

// An operand: a constant or a key path. A key path may end in "@count", the number of
// elements of the collection before it.
class Expression {
 public:
  static Expression constant(Value value);
  static Expression keyPath(QString path);

  bool isKeyPath() const { return isKeyPath_; }
  const Value& constantValue() const { return value_; }
  // The path without a trailing "@count".
  const QString& keyPath() const { return path_; }
  bool isCount() const { return count_; }
  Value evaluate(const KeyValueSource& source) const;
  QString description() const;

 private:
  bool isKeyPath_ = false;
  bool count_ = false;
  QString path_;
  Value value_;
};

enum class ComparisonOperator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, BeginsWith,
                                EndsWith, Contains, In };

class Predicate {
 public:
  enum class Kind { True, False, Comparison, And, Or, Not };

  static Predicate truePredicate();
  static Predicate falsePredicate();
  // `options` is a combination of TextFoldOption (text_fold.h).
  static Predicate comparison(Expression left, ComparisonOperator op, Expression right, int options = 0);
  // keyPath op value, the commonest shape.
  static Predicate compare(const QString& keyPath, ComparisonOperator op, Value value, int options = 0);
  static Predicate andPredicate(std::vector<Predicate> children);
  static Predicate orPredicate(std::vector<Predicate> children);
  static Predicate notPredicate(Predicate child);

  // Parses a format text: comparisons (== = != <> < <= =< > >= => BEGINSWITH ENDSWITH CONTAINS
  // IN, each optionally followed by [c], [d] or [cd]), AND/&&, OR/||, NOT/!, parentheses,
  // TRUEPREDICATE/FALSEPREDICATE, key paths, "text" or 'text', numbers (read as Decimal, or
  // Int when integral), TRUE/YES/FALSE/NO, nil/NULL, {a, b} arrays, and %@ (the next
  // argument as a value) and %K (the next argument as a key path). Nullopt and a message in
  // `error` when the text or the arguments do not fit.
  static std::optional<Predicate> parse(const QString& format, const std::vector<Value>& arguments = {},
                                        QString* error = nullptr);
  // For format texts written in code: a syntax error is a programming error, logged as a
  // warning, and gives the FALSE predicate so that nothing is matched by accident.
  static Predicate format(const QString& format, const std::vector<Value>& arguments = {});

  // AND / OR of this and another predicate, in that order.
  Predicate andWith(const Predicate& other) const;
  Predicate orWith(const Predicate& other) const;

  Kind kind() const;
  // Comparison parts; meaningful for Kind::Comparison only.
  const Expression& left() const;
  const Expression& right() const;
  ComparisonOperator comparisonOperator() const;
  int options() const;
  // Operands of AND, OR (two or more) and NOT (one).
  const std::vector<Predicate>& children() const;

  bool evaluate(const KeyValueSource& source) const;
  // A readable format text, for logs and test messages.
  QString description() const;

 private:
  struct Node;
  explicit Predicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  std::shared_ptr<const Node> node_;
};

// The comparison of two values as the evaluator does it; the SQL compiler follows it.
bool compareValues(const Value& left, ComparisonOperator op, const Value& right, int options);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_PREDICATE_H_
