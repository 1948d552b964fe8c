/*
 * Converts between stored dates and locale text, leaving the formatting to formatDate and the
 * reading to parseHumanDate. The short and long forms share one implementation and differ only in
 * the style fixed at construction, so text typed into either is read by the same rules.
 */
#include "import/transformers/vx_date_transformers.h"

#include "import/transformers/current_library_settings.h"
#include "import/transformers/human_date_parsing.h"
#include "import/transformers/icu_date_format.h"
#include "platform/kit/value_text.h"

namespace qd {

Value VXRelativeDateTransformer::transformedValue(const Value& value) const {
  if (!value.isDate()) return Value();
  return formatDate(value.toDate(), IcuDateStyle::MediumRelative);
}

Value VXShortDateTransformer::transformedValue(const Value& value) const {
  if (!value.isDate()) return QString();
  return formatDate(value.toDate(),
                    style_ == Style::ShortDate ? IcuDateStyle::Short : IcuDateStyle::FullDateLongTime);
}

Value VXShortDateTransformer::reverseTransformedValue(const Value& value) const {
  const std::optional<QString> text = toString(value);
  if (!text) return Value();
  // Asked for at each call, so an existing transformer follows what the provider reports now.
  const DateReading reading =
      currentLibrarySettings().monthFirst ? DateReading::MonthFirst : DateReading::DayFirst;
  const QDateTime date = parseHumanDate(*text, reading);
  return date.isValid() ? Value(date) : Value();
}

}  // namespace qd
