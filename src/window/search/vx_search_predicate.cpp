/*
 * Turns a search text into one predicate tree. The text is cut into tokens, and predicateForToken
 * peels an operator and then a sign off each before it tells phrase, option, domain word and plain
 * value apart. What is left may be read as a number, as text or as both, and the two readings are
 * joined with OR. The virtual hooks supply the attributes and options, so the grammar itself knows
 * only the number and credit keys.
 */
#include "window/search/vx_search_predicate.h"

#include "foundation/logger.h"
#include "import/transformers/vx_decimal_transformers.h"
#include "platform/store/text_fold.h"

#include <QRegularExpressionMatchIterator>

#include <vector>

namespace qd {
namespace {

using Op = ComparisonOperator;

// Folding case and accents lets "cafe" find "Café".
constexpr int kTextOptions = kFoldCase | kFoldDiacritics;

// A number that follows a blank is a token of its own; anything else runs to the next
// blank, or is a quoted phrase, either after an optional sign and domain word.
const QString kTokenPattern = QStringLiteral(
    R"((?:$|\s)((<=|>=|<|>|=)? (\+|\-)? [0-9\.\,]+) | ((\+|\-)?([a-z]+:)?((\"([^\"]*)\")| ([^\s]+))))");

struct OperatorPrefix {
  const char* text;
  Op op;
};
// Tested in this order, each on what the earlier ones left, so the last one found wins.
constexpr OperatorPrefix kOperators[] = {{"<=", Op::LessOrEqual},
                                         {">=", Op::GreaterOrEqual},
                                         {"<", Op::Less},
                                         {">", Op::Greater},
                                         {"=", Op::Equal}};

enum class Sign { None, Positive, Negative };

// gross, or else amount, is set, not zero and compares so with the number.
Predicate numberCondition(Op op, const Decimal& number) {
  // Each key is tested by itself, so with gross 119 and amount 100 both "119" and "100" find the
  // document. Without the test for zero, "<50" would also take in every document whose amount is
  // 0.
  std::vector<Predicate> sides;
  for (const char* key : {"gross", "amount"}) {
    const QString k = QLatin1String(key);
    sides.push_back(Predicate::andPredicate({Predicate::compare(k, Op::NotEqual, Value()),
                                             Predicate::compare(k, Op::NotEqual, Value(int64_t{0})),
                                             Predicate::compare(k, op, Value(number))}));
  }
  return Predicate::orPredicate(std::move(sides));
}

std::optional<Predicate> joined(std::vector<Predicate> parts, bool conjunction) {
  if (parts.empty()) return std::nullopt;
  if (parts.size() == 1) return parts.front();
  return conjunction ? Predicate::andPredicate(std::move(parts)) : Predicate::orPredicate(std::move(parts));
}

}  // namespace

const QRegularExpression& VXSearchPredicate::tokenizer() {
  static const QRegularExpression expression(
      kTokenPattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::ExtendedPatternSyntaxOption |
                         QRegularExpression::MultilineOption);
  return expression;
}

QStringList VXSearchPredicate::tokensOfSearchString(const QString& searchString) {
  QStringList tokens;
  QRegularExpressionMatchIterator it = tokenizer().globalMatch(searchString);
  while (it.hasNext()) {
    // The number branch of the pattern also consumes the blank before it, hence the trimming.
    // "rent 12abc" gives "rent", "12" and "abc", while "12abc" at the start of the text stays
    // whole.
    const QString token = it.next().captured(0).trimmed();
    if (!token.isEmpty()) tokens << token;
  }
  return tokens;
}

std::optional<Predicate> VXSearchPredicate::predicateFromSearchString(const QString& searchString) {
  if (searchString.isEmpty()) return std::nullopt;
  std::vector<Predicate> conditions;
  for (const QString& token : tokensOfSearchString(searchString)) {
    LumoLogger::log().dump("found", token);
    // A token without a condition is skipped, not failed: "rent tag:" searches for "rent" alone.
    if (std::optional<Predicate> condition = predicateForToken(token)) conditions.push_back(std::move(*condition));
  }
  std::optional<Predicate> result = joined(std::move(conditions), true);
  LumoLogger::log().dump("result", result ? result->description() : QStringLiteral("nil"));
  return result;
}

std::optional<Predicate> VXSearchPredicate::predicateForToken(QString token) {
  std::optional<Op> op;
  // The two-character operators must come first: with "<" ahead of "<=", "<=5" would lose "<",
  // then "=", and end as Equal.
  for (const OperatorPrefix& prefix : kOperators) {
    if (!token.startsWith(QLatin1String(prefix.text))) continue;
    token.remove(0, static_cast<int>(qstrlen(prefix.text)));
    op = prefix.op;
  }
  // Read after the operator, so ">-50" means more than 50 with credit not true; the number itself
  // stays positive. No sign differs from a plus, which requires credit to be true.
  Sign sign = Sign::None;
  if (token.startsWith(QLatin1Char('+'))) sign = Sign::Positive;
  else if (token.startsWith(QLatin1Char('-'))) sign = Sign::Negative;
  if (sign != Sign::None) token.remove(0, 1);
  const bool negative = sign == Sign::Negative;

  std::optional<QString> domain;
  QString value;
  bool phrase = false;
  if (token.startsWith(QLatin1Char('"'))) {
    phrase = true;
    value = token.mid(1);
    if (value.endsWith(QLatin1Char('"'))) value.chop(1);
    op.reset();
  } else if (token.startsWith(QLatin1Char('/'))) {
    // A token with a leading slash is not searched as text, even when the option is unknown.
    std::optional<Predicate> option = predicateForOption(token.mid(1).toLower());
    if (option && negative) return Predicate::notPredicate(*option);
    return option;
  } else if (token.contains(QLatin1Char(':'))) {
    const QStringList pieces = token.split(QLatin1Char(':'));
    value = pieces.at(1);
    if (!value.isEmpty()) {
      domain = pieces.at(0).toLower();
      if (value.startsWith(QLatin1Char('"'))) {
        value.remove(0, 1);
        value.chop(1);
      }
    }
  } else {
    value = token;
  }
  // Nothing left to search for: a lone operator or sign, "", "tag:".
  if (value.isEmpty()) return std::nullopt;

  std::vector<Predicate> conditions;
  if (!phrase) {
    const Value read = VXDecimalTransformer().reverseTransformedValue(Value(value));
    const std::optional<Decimal> number = read.asDecimal();
    if (number) LumoLogger::log().dump("n", number->toString());
    // Zero makes no number condition, so a plain "0" is searched as text only.
    if (number && !number->isNaN() && !number->isZero() && !number->isNegative()) {
      Predicate condition = numberCondition(op.value_or(Op::Equal), *number);
      if (sign != Sign::None)
        condition = condition.andWith(Predicate::compare(QStringLiteral("credit"), negative ? Op::NotEqual : Op::Equal,
                                                         Value(true)));
      // An operator or sign marks the number as an amount, and the text search is left out. A bare
      // "100" goes on and also finds texts with 100 in them.
      if (op || sign != Sign::None) return condition;
      conditions.push_back(std::move(condition));
    }
  }
  // A negated text is not ORed with a number here, because a signed number has already returned
  // above.
  if (std::optional<Predicate> text = textCondition(domain, value, negative)) conditions.push_back(std::move(*text));
  return joined(std::move(conditions), false);
}

std::optional<Predicate> VXSearchPredicate::textCondition(const std::optional<QString>& domain, QString value,
                                                          bool negative) {
  // Must run before the test for an empty value, since the hook may shorten it: a lone "#" is
  // empty only afterwards.
  const QStringList keys = attributeNamesForDomain(domain, value);
  // An empty text would match nothing, its negation everything: the token is ignored.
  if (keys.isEmpty() || value.isEmpty()) return std::nullopt;
  // A single key means a domain was named: "contact:mil" finds "Miller" but not "Smilla", which a
  // plain "mil" finds as well.
  const Op op = keys.size() == 1 ? Op::BeginsWith : Op::Contains;
  std::vector<Predicate> matches;
  for (const QString& key : keys) matches.push_back(Predicate::compare(key, op, Value(value), kTextOptions));
  // The keys are not empty here, so joined has a value. The negation wraps the whole OR: "-rent"
  // rejects a document if any one attribute contains it.
  Predicate condition = *joined(std::move(matches), false);
  return negative ? Predicate::notPredicate(condition) : condition;
}

QStringList VXSearchPredicate::attributeNamesForDomain(const std::optional<QString>&, QString&) {
  QD_SOFT_ASSERT_MSG(0, QStringLiteral("Do overwrite"));
  return {};
}

std::optional<Predicate> VXSearchPredicate::predicateForOption(const QString&) {
  QD_SOFT_ASSERT_MSG(0, QStringLiteral("Do overwrite"));
  // With no value, predicateForToken drops a negated option too instead of wrapping it in NOT.
  return std::nullopt;
}

bool VXSearchPredicate::isSpotlight() const {
  QD_SOFT_ASSERT_MSG(0, QStringLiteral("Do overwrite"));
  return false;
}

}  // namespace qd
