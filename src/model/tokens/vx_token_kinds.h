// The kinds of tokens beyond the plain one: dates, currency codes, the three amounts, uids,
// counters and tags, each with its options and its exact output.
//
// Thread-safe as VXToken.

#ifndef QUILLDESK_MODEL_TOKENS_VX_TOKEN_KINDS_H_
#define QUILLDESK_MODEL_TOKENS_VX_TOKEN_KINDS_H_

#include "model/tokens/vx_token.h"

namespace qd {

// Option ids of the currency kind: the currency's name and its symbol.
inline const QString kCurrencyNameOption = QStringLiteral("currency");
inline const QString kCurrencySymbolOption = QStringLiteral("currencySymbol");

// A date: "yyyy-MM-dd" by default ("iso"), the short or relative style, or one field of it.
class VXTokenDate : public VXToken {
 public:
  using VXToken::VXToken;
  QString className() const override;
  std::optional<std::vector<TokenOption>> options() const override;
  std::optional<QString> stringForValue(const Value& value, const std::optional<QString>& option) const override;
  Value sampleValue() const override;
};

// A currency code, or its name or symbol in the user's locale.
class VXTokenCurrency : public VXToken {
 public:
  using VXToken::VXToken;
  QString className() const override;
  std::optional<std::vector<TokenOption>> options() const override;
  std::optional<QString> stringForValue(const Value& value, const std::optional<QString>& option) const override;
  Value sampleValue() const override;
};

// The gross of the object whatever the key: in the library currency ("amountNormalized"), or
// with option "original" in the document's own ("qyGross"). The value passed to
// stringForValue is the object (a dictionary) itself.
class VXTokenAmount : public VXToken {
 public:
  using VXToken::VXToken;
  QString className() const override;
  std::optional<std::vector<TokenOption>> options() const override;
  std::optional<QString> stringForValue(const Value& value, const std::optional<QString>& option) const override;
  std::optional<QString> transformedObject(const KeyValueSource& object) const override;
  Value sampleValue() const override;

 protected:
  struct AmountKeys {
    const char* normalized;
    const char* original;
  };
  virtual AmountKeys amountKeys() const;
  virtual Decimal sampleNormalized() const;

 private:
  QString formattedAmount(const KeyValueSource& object, const std::optional<QString>& option) const;
};

class VXTokenNet : public VXTokenAmount {
 public:
  using VXTokenAmount::VXTokenAmount;
  QString className() const override;

 protected:
  AmountKeys amountKeys() const override;
  Decimal sampleNormalized() const override;
};

class VXTokenTax : public VXTokenAmount {
 public:
  using VXTokenAmount::VXTokenAmount;
  QString className() const override;

 protected:
  AmountKeys amountKeys() const override;
  Decimal sampleNormalized() const override;
};

// A uid, whole or its last six characters ("short").
class VXTokenUID : public VXToken {
 public:
  using VXToken::VXToken;
  QString className() const override;
  std::optional<std::vector<TokenOption>> options() const override;
  std::optional<QString> stringForValue(const Value& value, const std::optional<QString>& option) const override;
  Value sampleValue() const override;
};

// A whole number, padded with zeros to at least the option's 2 to 10 digits.
class VXTokenCounter : public VXToken {
 public:
  using VXToken::VXToken;
  QString className() const override;
  std::optional<std::vector<TokenOption>> options() const override;
  std::optional<QString> stringForValue(const Value& value, const std::optional<QString>& option) const override;
  Value sampleValue() const override;
};

// The titles of a collection of tags, sorted in the user's locale and joined by blanks.
class VXTokenTags : public VXToken {
 public:
  using VXToken::VXToken;
  QString className() const override;
  std::optional<QString> stringForValue(const Value& value, const std::optional<QString>& option) const override;
  Value sampleValue() const override;
};

// True for the names makeToken knows.
bool isTokenClassName(const QString& className);
// A token of the kind an archive names ("VXToken", "VXTokenDate", ...); null for any other.
TokenPtr makeToken(const QString& className, const QString& title, const std::optional<QString>& key,
                   const std::optional<QString>& option = {});

}  // namespace qd

#endif  // QUILLDESK_MODEL_TOKENS_VX_TOKEN_KINDS_H_
