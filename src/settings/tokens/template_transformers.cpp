/*
 * Converts stored template text into element arrays and back, and into the sample text shown to
 * users. Both transformers parse through templateForValue, so they accept the same texts. A value
 * that can't be read comes out as an empty Value, which stays distinct from a readable template
 * with no elements.
 */
#include "settings/tokens/template_transformers.h"

#include "model/tokens/ledra_data.h"

namespace qd {

std::optional<Template> QyTemplateTokenTransformer::templateForValue(const Value& value) {
  if (!value.isString()) return std::nullopt;
  return unserializeTemplate(value.toString());
}

Value QyTemplateTokenTransformer::valueForTemplate(const Template& elements) { return serializeTemplate(elements); }

Value QyTemplateTokenTransformer::transformedValue(const Value& value) const {
  const std::optional<Template> elements = templateForValue(value);
  if (!elements) return {};
  ValueArray array;
  // Keeps the order of the elements: the literal "No. " followed by a token becomes an array of
  // the text "No. " and the token's archive.
  for (const TemplateElement& element : *elements) {
    if (const QString* text = std::get_if<QString>(&element)) {
      array.emplace_back(*text);
    } else {
      array.push_back(tokenArchive(*std::get<TokenPtr>(element)));
    }
  }
  return Value(std::move(array));
}

Value QyTemplateTokenTransformer::reverseTransformedValue(const Value& value) const {
  if (!value.isArray()) return {};
  Template elements;
  for (const Value& element : value.toArray()) {
    if (element.isString()) {
      elements.emplace_back(element.toString());
    } else if (TokenPtr token = tokenFromArchive(element)) {
      elements.emplace_back(token);
    } else {
      // One element that is neither text nor a readable token rejects the whole array, so a
      // template is not stored with a part missing.
      return {};
    }
  }
  return valueForTemplate(elements);
}

QString VXTokenTransformer::applyFormat(const Template& elements) {
  QString text;
  for (const TemplateElement& element : elements) {
    if (const QString* literal = std::get_if<QString>(&element)) {
      text += *literal;
    } else {
      text += std::get<TokenPtr>(element)->sampleString();
    }
  }
  return text;
}

Value VXTokenTransformer::transformedValue(const Value& value) const {
  const std::optional<Template> elements = QyTemplateTokenTransformer::templateForValue(value);
  // A readable template without elements gives an empty text here, not an empty Value.
  return elements ? Value(applyFormat(*elements)) : Value();
}

void registerTemplateTransformers() {
  // Registers a factory, not an instance; the name is the key for the lookup and must match what
  // callers ask for.
  registerValueTransformer(QStringLiteral("QyTemplateTokenTransformer"),
                           [] { return std::make_unique<QyTemplateTokenTransformer>(); });
  registerValueTransformer(QStringLiteral("VXTokenTransformer"), [] { return std::make_unique<VXTokenTransformer>(); });
}

}  // namespace qd
