// VXDataSearchPredicate: the search of documents. A plain text is looked for in eight
// attributes; "#", "@" and "$" or a domain word ("tag:", "contact:", "category:" and their
// short forms) narrow it to the beginning of the tag titles, the contact's title or the
// category's title. Documents have no options.

#ifndef QUILLDESK_WINDOW_SEARCH_VX_DATA_SEARCH_PREDICATE_H_
#define QUILLDESK_WINDOW_SEARCH_VX_DATA_SEARCH_PREDICATE_H_

#include "window/search/vx_search_predicate.h"

namespace qd {

class VXDataSearchPredicate : public VXSearchPredicate {
 public:
  // content, notes, title, name, currencyCode and the category's, contact's and tags' titles.
  static const QStringList& defaultAttributeNames();

  QStringList attributeNamesForDomain(const std::optional<QString>& domain, QString& value) override;
  std::optional<Predicate> predicateForOption(const QString& option) override;
  bool isSpotlight() const override { return false; }
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SEARCH_VX_DATA_SEARCH_PREDICATE_H_
