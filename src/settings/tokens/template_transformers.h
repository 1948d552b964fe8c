// The value transformers of template settings, registered by name at start:
//   QyTemplateTokenTransformer  stored template text <-> the template's elements (as values:
//                               literals as texts, tokens as their archive objects);
//   VXTokenTransformer          stored template text -> the sample text a user sees for it.
// Texts that are no readable template give nothing. Thread-safe: no state.

#ifndef QUILLDESK_SETTINGS_TOKENS_TEMPLATE_TRANSFORMERS_H_
#define QUILLDESK_SETTINGS_TOKENS_TEMPLATE_TRANSFORMERS_H_

#include "import/transformers/vx_value_transformer.h"
#include "model/tokens/token_template.h"

#include <optional>

namespace qd {

class QyTemplateTokenTransformer : public VXValueTransformer {
 public:
  Value transformedValue(const Value& value) const override;
  Value reverseTransformedValue(const Value& value) const override;
  bool allowsReverseTransformation() const override { return true; }

  // The typed forms the token fields use.
  static std::optional<Template> templateForValue(const Value& value);
  static Value valueForTemplate(const Template& elements);
};

class VXTokenTransformer : public VXValueTransformer {
 public:
  Value transformedValue(const Value& value) const override;
  // Each literal as it is, each token its sample text, joined without separator.
  static QString applyFormat(const Template& elements);
};

// Makes both known to valueTransformerForName.
void registerTemplateTransformers();

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_TOKENS_TEMPLATE_TRANSFORMERS_H_
