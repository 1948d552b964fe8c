// Templates: ordered lists of literal texts and tokens, rendered for one object (a document
// record, or a dictionary such as {"counter", "today"} for reference numbers) into one line
// of text or into a relative file path.
//
// Rendering joins the literals and the tokens' texts (a token that prints nothing adds
// nothing), collapses every run of white space to one blank and trims both ends; an empty
// result is none. As a file path, each token's text is first made safe as one file-name
// component, so the template's own "/" literals separate folders while a "/" inside a value
// (a category "A/B") becomes "-".
//
// Thread-safe as far as the object is: rendering reads it and nothing else.

#ifndef QUILLDESK_MODEL_TOKENS_TOKEN_TEMPLATE_H_
#define QUILLDESK_MODEL_TOKENS_TOKEN_TEMPLATE_H_

#include "model/tokens/vx_token.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace qd {

using TemplateElement = std::variant<QString, TokenPtr>;
using Template = std::vector<TemplateElement>;

std::optional<QString> stringForObject(const KeyValueSource& object, const Template& elements);
std::optional<QString> filePathForObject(const KeyValueSource& object, const Template& elements);
// The same for a template's serialised text: a missing, empty or unreadable text, or one
// that holds no template, renders as none.
std::optional<QString> stringForObject(const KeyValueSource& object, const std::optional<QString>& templateText);
std::optional<QString> filePathForObject(const KeyValueSource& object,
                                         const std::optional<QString>& templateText);

}  // namespace qd

#endif  // QUILLDESK_MODEL_TOKENS_TOKEN_TEMPLATE_H_
