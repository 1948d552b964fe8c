// VXSearchPredicate: the grammar of the search field. A search text is cut into tokens by
// one regular expression compiled once per process; each token becomes a condition (a
// number compared with gross or amount, a text searched in some attributes, an option) and
// the tokens' conditions are joined with AND. The typed text only ever becomes bound values
// of the predicate tree, never part of a format text.
//
// Subclasses say which attributes a domain searches and what an option means; see
// VXDataSearchPredicate for the documents. Any thread; an object keeps no state between
// calls.

#ifndef QUILLDESK_WINDOW_SEARCH_VX_SEARCH_PREDICATE_H_
#define QUILLDESK_WINDOW_SEARCH_VX_SEARCH_PREDICATE_H_

#include "platform/store/predicate.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace qd {

class VXSearchPredicate {
 public:
  virtual ~VXSearchPredicate() = default;

  // Nullopt when the text yields no condition (empty, blanks only, nothing recognised).
  std::optional<Predicate> predicateFromSearchString(const QString& searchString);

  // The tokens of a search text, in order, each trimmed; empty ones are dropped.
  static QStringList tokensOfSearchString(const QString& searchString);

  // The searched attributes for a domain ("contact", or none) and a value; the hook may
  // shorten the value (a prefix that names a domain). Empty: no text condition.
  virtual QStringList attributeNamesForDomain(const std::optional<QString>& domain, QString& value);
  // The condition of a "/option" token, or none.
  virtual std::optional<Predicate> predicateForOption(const QString& option);
  virtual bool isSpotlight() const;

 private:
  // The shared tokenizer: case-insensitive, blanks in the pattern ignored, ^ and $ at lines.
  static const QRegularExpression& tokenizer();
  std::optional<Predicate> predicateForToken(QString token);
  std::optional<Predicate> textCondition(const std::optional<QString>& domain, QString value, bool negative);
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SEARCH_VX_SEARCH_PREDICATE_H_
