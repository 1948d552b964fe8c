// Transformers of dates: the relative date of lists ("Today", "Yesterday", else the medium
// style), and the short and long forms of fields, which read typed dates back
// (human_date_parsing.h; month first when the current library says so). Formats follow
// the user's current locale.

#ifndef QUILLDESK_IMPORT_TRANSFORMERS_VX_DATE_TRANSFORMERS_H_
#define QUILLDESK_IMPORT_TRANSFORMERS_VX_DATE_TRANSFORMERS_H_

#include "import/transformers/vx_value_transformer.h"

namespace qd {

// Medium date style with relative words; a value that is no date gives missing.
class VXRelativeDateTransformer : public VXValueTransformer {
 public:
  Value transformedValue(const Value& value) const override;
};

// Short date style without time ("3/5/22", "05.03.22"); a value that is no date gives "".
class VXShortDateTransformer : public VXValueTransformer {
 public:
  VXShortDateTransformer() : VXShortDateTransformer(Style::ShortDate) {}

  Value transformedValue(const Value& value) const override;
  // The start of the day of the typed date, or missing.
  Value reverseTransformedValue(const Value& value) const override;
  bool allowsReverseTransformation() const override { return true; }

 protected:
  enum class Style { ShortDate, FullDateLongTime };
  explicit VXShortDateTransformer(Style style) : style_(style) {}

 private:
  Style style_;
};

// Full date style with the long time style.
class VXLongDateTransformer : public VXShortDateTransformer {
 public:
  VXLongDateTransformer() : VXShortDateTransformer(Style::FullDateLongTime) {}
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_TRANSFORMERS_VX_DATE_TRANSFORMERS_H_
