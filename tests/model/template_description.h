// A template described in one line per element, for comparing templates in tests: each token
// as "kind|title|key|option" ("-" for none), each literal in single quotes.

#ifndef QUILLDESK_TESTS_MODEL_TEMPLATE_DESCRIPTION_H_
#define QUILLDESK_TESTS_MODEL_TEMPLATE_DESCRIPTION_H_

#include "model/tokens/token_template.h"

#include <QStringList>

namespace qd {

inline QStringList describe(const Template& elements) {
  QStringList parts;
  for (const TemplateElement& element : elements) {
    if (const QString* literal = std::get_if<QString>(&element)) {
      parts << QStringLiteral("'%1'").arg(*literal);
      continue;
    }
    const TokenPtr& token = std::get<TokenPtr>(element);
    parts << QStringLiteral("%1|%2|%3|%4")
                 .arg(token->className(), token->title(), token->key().value_or("-"), token->option().value_or("-"));
  }
  return parts;
}

}  // namespace qd

#endif  // QUILLDESK_TESTS_MODEL_TEMPLATE_DESCRIPTION_H_
