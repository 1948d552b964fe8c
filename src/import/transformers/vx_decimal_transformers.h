// Transformers of decimal numbers: amounts, exchange rates and percentages, shown in the
// user's current locale and read back from text with any separators (number_parsing.h).
// Stored values are Decimals; a percentage is stored as a fraction (0.19 shows as 19.00%).

#ifndef QUILLDESK_IMPORT_TRANSFORMERS_VX_DECIMAL_TRANSFORMERS_H_
#define QUILLDESK_IMPORT_TRANSFORMERS_VX_DECIMAL_TRANSFORMERS_H_

#include "import/transformers/vx_value_transformer.h"

namespace qd {

// "#,##0.00": grouped, two decimals; missing gives "". A value that is no Decimal is
// logged as a soft assertion and shown as far as it reads as a number.
class VXDecimalTransformer : public VXValueTransformer {
 public:
  VXDecimalTransformer() : VXDecimalTransformer(2) {}

  Value transformedValue(const Value& value) const override;
  // The Decimal of the typed text, or missing.
  Value reverseTransformedValue(const Value& value) const override;
  bool allowsReverseTransformation() const override { return true; }

 protected:
  explicit VXDecimalTransformer(int places) : places_(places) {}

 private:
  int places_;
};

// "#,##0.00000".
class VXExchangeTransformer : public VXDecimalTransformer {
 public:
  VXExchangeTransformer() : VXDecimalTransformer(5) {}
};

class VXAmountTransformer : public VXDecimalTransformer {};

// Amounts that may carry a currency: {"value": amount, "currencyCode": code} shows its
// amount alone, and a typed text with a currency ("12,50 USD") reads back as such a
// dictionary, one without as the bare amount.
class VXAmountMagicTransformer : public VXAmountTransformer {
 public:
  Value transformedValue(const Value& value) const override;
  Value reverseTransformedValue(const Value& value) const override;
};

// The amount after the current library's currency: "EUR 1,234.50"; "EUR " for missing.
class VXAmountDefaultCurrencyTransformer : public VXAmountTransformer {
 public:
  Value transformedValue(const Value& value) const override;
};

// "0.00%" of the fraction (no grouping, "-7.00%" below zero); reading back divides by 100,
// so "19" and "19 %" give 0.19.
class VXPercentTransformer : public VXDecimalTransformer {
 public:
  Value transformedValue(const Value& value) const override;
  Value reverseTransformedValue(const Value& value) const override;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_TRANSFORMERS_VX_DECIMAL_TRANSFORMERS_H_
