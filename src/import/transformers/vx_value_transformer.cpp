#include "import/transformers/vx_value_transformer.h"

#include <QHash>
#include <functional>

#include "import/transformers/vx_date_transformers.h"
#include "import/transformers/vx_decimal_transformers.h"
#include "import/transformers/vx_text_transformers.h"

namespace qd {

namespace {

using Factory = std::function<std::unique_ptr<VXValueTransformer>()>;

template <typename T>
std::pair<QString, Factory> entry(const char* name) {
  return {QString::fromLatin1(name), [] { return std::make_unique<T>(); }};
}

const QHash<QString, Factory>& factories() {
  static const QHash<QString, Factory> byName = {
      entry<VXRelativeDateTransformer>("VXRelativeDateTransformer"),
      entry<VXShortDateTransformer>("VXShortDateTransformer"),
      entry<VXLongDateTransformer>("VXLongDateTransformer"),
      entry<VXDecimalTransformer>("VXDecimalTransformer"),
      entry<VXExchangeTransformer>("VXExchangeTransformer"),
      entry<VXAmountTransformer>("VXAmountTransformer"),
      entry<VXAmountMagicTransformer>("VXAmountMagicTransformer"),
      entry<VXAmountDefaultCurrencyTransformer>("VXAmountDefaultCurrencyTransformer"),
      entry<VXPercentTransformer>("VXPercentTransformer"),
      entry<VXIBANTransformer>("VXIBANTransformer"),
      entry<VXUppercaseTransformer>("VXUppercaseTransformer"),
      entry<VXStringTransformer>("VXStringTransformer"),
      entry<VXIntegerNumberTransformer>("VXIntegerNumberTransformer"),
      entry<VXYESTransformer>("VXYESTransformer"),
      entry<VXNOTransformer>("VXNOTransformer"),
  };
  return byName;
}

}  // namespace

std::unique_ptr<VXValueTransformer> valueTransformerForName(const QString& className) {
  const auto found = factories().constFind(className);
  return found == factories().cend() ? nullptr : (*found)();
}

}  // namespace qd
