// The three amount kinds: gross, net and tax, in the library currency or the document's own.

#include "model/document_services.h"
#include "model/tokens/token_sample.h"
#include "model/tokens/value_key_path_source.h"
#include "model/tokens/vx_token_kinds.h"

namespace qd {
namespace {

// Stored as the token's option and compared when printing. With another text here, tokens archived
// with "original" would print the normalized amount.
const QString kOriginalOption = QStringLiteral("original");

}  // namespace

QString VXTokenAmount::className() const { return QStringLiteral("VXTokenAmount"); }
QString VXTokenNet::className() const { return QStringLiteral("VXTokenNet"); }
QString VXTokenTax::className() const { return QStringLiteral("VXTokenTax"); }

// The kinds differ only in these two keys and in the sample amount; options, printing and
// rendering are shared. The order is normalized first, then original.
VXTokenAmount::AmountKeys VXTokenAmount::amountKeys() const { return {"amountNormalized", "qyGross"}; }
VXTokenAmount::AmountKeys VXTokenNet::amountKeys() const { return {"netNormalized", "qyReadNet"}; }
VXTokenAmount::AmountKeys VXTokenTax::amountKeys() const { return {"taxNormalized", "qyReadTax"}; }

Decimal VXTokenAmount::sampleNormalized() const { return Decimal::parse(u"119.00"); }
Decimal VXTokenNet::sampleNormalized() const { return Decimal::parse(u"100.00"); }
Decimal VXTokenTax::sampleNormalized() const { return Decimal::parse(u"19.00"); }

// The first entry is titled with the library's currency code, so the menu offers, say, "EUR" and
// "Original".
std::optional<std::vector<TokenOption>> VXTokenAmount::options() const {
  return std::vector<TokenOption>{{QStringLiteral("normalized"), currentLibraryCurrencyCode()},
                                  {kOriginalOption, QStringLiteral("Original")}};
}

QString VXTokenAmount::formattedAmount(const KeyValueSource& object, const std::optional<QString>& option) const {
  const AmountKeys keys = amountKeys();
  // No option, or one that is not known, reads the normalized key. A net token reads "qyReadNet"
  // for "original" and "netNormalized" otherwise.
  const char* key = option == kOriginalOption ? keys.original : keys.normalized;
  return documentServices()->formatAmount(object.valueForKeyPath(QString::fromLatin1(key)).asDecimal());
}

// The value must be a dictionary holding the kind's two keys, not a bare amount, since the option
// decides which of them is read.
std::optional<QString> VXTokenAmount::stringForValue(const Value& value,
                                                     const std::optional<QString>& option) const {
  return formattedAmount(ValueKeyPathSource(value), option);
}

// Replaces the base rendering because the key path depends on the option; the token's own key is
// not read.
std::optional<QString> VXTokenAmount::transformedObject(const KeyValueSource& object) const {
  return formattedAmount(object, option());
}

// Carries the same amount under both keys, in the dictionary form that stringForValue expects.
Value VXTokenAmount::sampleValue() const {
  const AmountKeys keys = amountKeys();
  const Decimal amount = sampleNormalized();
  return Value({{QString::fromLatin1(keys.original), Value(amount)},
                {QString::fromLatin1(keys.normalized), Value(amount)}});
}

}  // namespace qd
