// Transformers of texts, numbers and switches: IBANs, upper case, plain text, integers,
// and the two Boolean ones that bindings use for enabled and hidden states.

#ifndef QUILLDESK_IMPORT_TRANSFORMERS_VX_TEXT_TRANSFORMERS_H_
#define QUILLDESK_IMPORT_TRANSFORMERS_VX_TEXT_TRANSFORMERS_H_

#include "import/transformers/vx_value_transformer.h"

namespace qd {

// The text upper-cased with all white space removed; reading back gives that normal form
// when it is a valid IBAN, else "" (never missing, so an invalid entry clears the field).
class VXIBANTransformer : public VXValueTransformer {
 public:
  Value transformedValue(const Value& value) const override;
  Value reverseTransformedValue(const Value& value) const override;
  bool allowsReverseTransformation() const override { return true; }
};

class VXUppercaseTransformer : public VXValueTransformer {
 public:
  Value transformedValue(const Value& value) const override;
};

// The value's plain text (value_text.h); missing for missing.
class VXStringTransformer : public VXValueTransformer {
 public:
  Value transformedValue(const Value& value) const override;
};

// Shows the plain text; reads back the integer the text starts with ("12 pages" is 12).
class VXIntegerNumberTransformer : public VXStringTransformer {
 public:
  Value reverseTransformedValue(const Value& value) const override;
  bool allowsReverseTransformation() const override { return true; }
};

// Bool of the value's truth (value_text.h boolValue); missing is false.
class VXYESTransformer : public VXValueTransformer {
 public:
  Value transformedValue(const Value& value) const override;
};

// The negation: missing is true, otherwise the number 1 for a false value and 0 for a true one.
class VXNOTransformer : public VXValueTransformer {
 public:
  Value transformedValue(const Value& value) const override;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_TRANSFORMERS_VX_TEXT_TRANSFORMERS_H_
