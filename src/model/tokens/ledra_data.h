// The serialised text of templates and tokens, as the shared settings store them
// (sTemplateExport, sTemplateReference, ...) and token fields drag them.
//
// Outer form: Base64 in the standard alphabet with every "=" and line break removed; the
// empty text stands for nothing. Reading also accepts the URL-safe letters "-" and "_", and
// refuses a length that leaves 1 modulo 4.
//
// Inner archive: the compact stable JSON text (stableJSONString) of one root value, which is
// a template (an array of elements), a literal text, or one token. A literal is a JSON
// string; a token is an object {"class": kind, "key": key path, "option": option id,
// "title": title}, "key" and "option" left out when the token has none. The kinds are the
// class names of vx_token_kinds.h; any other class, member type or nesting is unreadable.
// Writing gives this form only.
//
// Reading also takes the keyed archives the older version wrote (bytes starting with
// "bplist00", keyed_archive.h): they resolve to the same values, read under the same rules.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_MODEL_TOKENS_LEDRA_DATA_H_
#define QUILLDESK_MODEL_TOKENS_LEDRA_DATA_H_

#include "model/tokens/token_template.h"
#include "platform/kit/value.h"

#include <QString>

#include <optional>
#include <variant>

namespace qd {

// What a serialised text holds: a template, or one element alone.
using LedraData = std::variant<Template, QString, TokenPtr>;

// The empty text for none.
QString qyLedraDataSerialize(const std::optional<LedraData>& data);
// None for a missing or empty text and for text that is no Base64 (silently), and for an
// archive that cannot be read (with the warning "Error unserializing ledra data: ...").
std::optional<LedraData> qyLedraDataUnserialize(const std::optional<QString>& text);
// The same for any value: only a text is read, anything else gives none.
std::optional<LedraData> qyLedraDataUnserializeValue(const Value& value);

QString serializeTemplate(const Template& elements);
// None when the text holds something other than a template.
std::optional<Template> unserializeTemplate(const std::optional<QString>& text);

// One token's archive object and the token it reads back as. Reading gives "Test" for a
// missing title and turns the old key "sender.title" into "contact.title"; a malformed
// archive gives null and says why in error.
Value tokenArchive(const VXToken& token);
TokenPtr tokenFromArchive(const Value& archive, QString* error = nullptr);

}  // namespace qd

#endif  // QUILLDESK_MODEL_TOKENS_LEDRA_DATA_H_
