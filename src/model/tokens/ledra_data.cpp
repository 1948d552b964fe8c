/*
 * Translates templates, literals and single tokens into Base64 text and back, with a value tree in
 * between. Writing builds the tree with archive and encodes its stable JSON. Reading decodes the
 * Base64, tells keyed archives from JSON by their first bytes and passes either tree to
 * fromArchive, so both sources meet the same checks. One unreadable element makes the whole text
 * unreadable, and its reason is carried up to the warning in qyLedraDataUnserialize.
 */
#include "model/tokens/ledra_data.h"

#include <QByteArray>

#include "foundation/json.h"
#include "foundation/logger.h"
#include "model/tokens/keyed_archive.h"
#include "model/tokens/vx_token_kinds.h"
#include "platform/kit/base64_text.h"

namespace qd {
namespace {

// These names are part of texts already stored, and keyed_archive.cpp spells them again for the
// trees it builds. Changing one here alone would break the reading of both.
const QString kClass = QStringLiteral("class");
const QString kTitle = QStringLiteral("title");
const QString kKey = QStringLiteral("key");
const QString kOption = QStringLiteral("option");

// A template meant to be read back must hold no null token: it is written as JSON null, which
// elementFromArchive refuses.
Value elementArchive(const TemplateElement& element) {
  if (const QString* literal = std::get_if<QString>(&element)) return Value(*literal);
  const TokenPtr& token = std::get<TokenPtr>(element);
  return token ? tokenArchive(*token) : Value::null();
}

// The root carries no tag of its own: array, string or object is what fromArchive later goes by.
Value archive(const LedraData& data) {
  if (const Template* elements = std::get_if<Template>(&data)) {
    ValueArray array;
    for (const TemplateElement& element : *elements) array.push_back(elementArchive(element));
    return Value(std::move(array));
  }
  if (const QString* literal = std::get_if<QString>(&data)) return Value(*literal);
  const TokenPtr& token = std::get<TokenPtr>(data);
  return token ? tokenArchive(*token) : Value::null();
}

// A text member, none for an absent or null one; false for a member of another type.
bool optionalText(const Value& archive, const QString& name, std::optional<QString>& text) {
  const Value& member = archive[name];
  // Leaves text as the caller set it, so the caller has to pass an empty optional.
  if (member.isNone()) return true;
  if (!member.isString()) return false;
  text = member.toString();
  return true;
}

// Whatever is not a string goes to tokenFromArchive, which refuses arrays; a template therefore
// cannot contain another.
std::optional<TemplateElement> elementFromArchive(const Value& value, QString& error) {
  if (value.isString()) return TemplateElement(value.toString());
  if (TokenPtr token = tokenFromArchive(value, &error)) return TemplateElement(std::move(token));
  return std::nullopt;
}

std::optional<LedraData> fromArchive(const Value& root, QString& error) {
  if (root.isString()) return LedraData(root.toString());
  if (root.isObject()) {
    if (TokenPtr token = tokenFromArchive(root, &error)) return LedraData(std::move(token));
    return std::nullopt;
  }
  if (!root.isArray()) {
    error = QStringLiteral("the root is neither a template, a text nor a token");
    return std::nullopt;
  }
  // An empty array gives an empty template, which is a result and not the same as none.
  Template elements;
  for (const Value& value : root.toArray()) {
    std::optional<TemplateElement> element = elementFromArchive(value, error);
    if (!element) return std::nullopt;
    elements.push_back(std::move(*element));
  }
  return LedraData(std::move(elements));
}

}  // namespace

// The title is written even when empty. It then reads back as empty, since "Test" replaces only a
// missing one.
Value tokenArchive(const VXToken& token) {
  ValueObject object{{kClass, Value(token.className())}, {kTitle, Value(token.title())}};
  if (const std::optional<QString> key = token.key()) object[kKey] = Value(*key);
  if (const std::optional<QString> option = token.option()) object[kOption] = Value(*option);
  return Value(std::move(object));
}

TokenPtr tokenFromArchive(const Value& archive, QString* error) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return TokenPtr();
  };
  if (!archive.isObject()) return fail(QStringLiteral("an element is neither a text nor a token"));
  std::optional<QString> title, key, option;
  if (!optionalText(archive, kTitle, title) || !optionalText(archive, kKey, key) ||
      !optionalText(archive, kOption, option))
    return fail(QStringLiteral("a token member is no text"));
  // The comparison is false when there is no key. Renaming before makeToken means the token is
  // built with the new key.
  if (key == QStringLiteral("sender.title")) key = QStringLiteral("contact.title");
  const QString className = archive[kClass].toString();
  // makeToken decides which kinds exist; null from it means the class name is unknown.
  TokenPtr token = makeToken(className, title.value_or(QStringLiteral("Test")), key, option);
  if (!token) return fail(QStringLiteral("unknown token class \"%1\"").arg(className));
  return token;
}

QString qyLedraDataSerialize(const std::optional<LedraData>& data) {
  if (!data) return QString();
  const QByteArray json = stableJSONBytes(archive(*data));
  // The literal ab is the JSON text "ab" with its quotes, 4 bytes, and becomes 6 letters where
  // padded Base64 would have 8.
  return QString::fromLatin1(json.toBase64(QByteArray::OmitTrailingEquals));
}

std::optional<LedraData> qyLedraDataUnserialize(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  const std::optional<QByteArray> bytes = dataFromCanonicalBase64(*text);
  if (!bytes) return std::nullopt;
  QString error;
  std::optional<Value> root;
  // No JSON value starts with the letter b, so the first bytes settle the format without
  // ambiguity.
  if (looksLikeKeyedArchive(*bytes)) {
    root = readKeyedArchive(*bytes, &error);
  } else {
    JSONParseError parseError;
    root = parseJSON(*bytes, &parseError);
    // Set even when parsing succeeds; it is logged only on failure, and fromArchive puts its own
    // reason in its place.
    error = parseError.message;
  }
  std::optional<LedraData> data = root ? fromArchive(*root, error) : std::nullopt;
  if (!data) LumoLogger::log().warn(QStringLiteral("Error unserializing ledra data: ") + error);
  return data;
}

std::optional<LedraData> qyLedraDataUnserializeValue(const Value& value) {
  if (!value.isString()) return std::nullopt;
  return qyLedraDataUnserialize(value.toString());
}

QString serializeTemplate(const Template& elements) { return qyLedraDataSerialize(LedraData(elements)); }

std::optional<Template> unserializeTemplate(const std::optional<QString>& text) {
  std::optional<LedraData> data = qyLedraDataUnserialize(text);
  // A text holding one literal or token is readable, so this gives none without a warning.
  if (!data || !std::holds_alternative<Template>(*data)) return std::nullopt;
  return std::get<Template>(std::move(*data));
}

}  // namespace qd
