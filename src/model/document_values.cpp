// The kind, booking values and currency of a document.

#include "foundation/logger.h"
#include "model/currency.h"
#include "model/document_schema.h"

#include "model/document_display_values.h"
#include "model/exchange_rate_service.h"

namespace qd {

// Clearing doctype makes the document a booking. Setting it stores the uid of the default document
// type, and leaves doctype as it was when there is no context or no default type.
void DocumentSchema::setQyIsDocument(bool isDocument) {
  if (!isDocument) {
    setValue(QStringLiteral("doctype"), Value());
    return;
  }
  if (!context()) return;
  if (auto type = defaultDocumentType(*context())) setValue(QStringLiteral("doctype"), type->uid());
}

// The document type is cleared whichever way credit goes, so a typed document becomes a booking
// here.
void DocumentSchema::setQyIsCredit(bool credit) {
  setValue(QStringLiteral("doctype"), Value());
  setValue(QStringLiteral("credit"), credit);
}

// Nothing means "no receipt", which callers must keep apart from false.
std::optional<bool> DocumentSchema::qyReadIsCredit() const {
  if (!qyReadIsReceipt()) return std::nullopt;
  return qyIsCredit();
}

std::optional<QString> DocumentSchema::qyReadCurrencyCode() const {
  if (!qyReadIsReceipt()) return std::nullopt;
  return text(QStringLiteral("currencyCode"));
}

std::optional<QDateTime> DocumentSchema::qyPaymentDate() const {
  if (!qyReadIsReceipt()) return std::nullopt;
  return date(QStringLiteral("paymentDate"));
}

// On a document that is no receipt the call is dropped silently. An empty optional clears the
// stored date.
void DocumentSchema::setQyPaymentDate(const std::optional<QDateTime>& paymentDate) {
  if (!qyReadIsReceipt()) return;
  setValue(QStringLiteral("paymentDate"), paymentDate ? Value(*paymentDate) : Value());
}

std::optional<Decimal> DocumentSchema::qyGross() const {
  if (!qyReadIsReceipt()) return std::nullopt;
  return decimal(QStringLiteral("gross"));
}

void DocumentSchema::setQyGross(const std::optional<Decimal>& gross) {
  if (!qyReadIsReceipt()) return;
  setValue(QStringLiteral("gross"), gross ? Value(*gross) : Value());
}

std::optional<Decimal> DocumentSchema::qyReadNet() const {
  if (!qyReadIsReceipt()) return std::nullopt;
  return net();
}

std::optional<Decimal> DocumentSchema::qyReadTax() const {
  if (!qyReadIsReceipt()) return std::nullopt;
  return decimal(QStringLiteral("tax"));
}

// Derived from gross and tax on each call, without the receipt check of qyReadNet, so
// pasteboardRecordV2 can ask it of any document.
std::optional<Decimal> DocumentSchema::net() const {
  return netOfGross(decimal(QStringLiteral("gross")), decimal(QStringLiteral("tax")));
}

std::optional<Decimal> DocumentSchema::signedValue(const std::optional<Decimal>& value) const {
  // Only a stored false counts as debit: 119.5 then becomes -119.5, while true or a credit never
  // set keeps the sign.
  const Value credit = primitiveValue(QStringLiteral("credit"));
  const bool debit = credit.isBool() && !credit.toBool();
  if (!value || !debit) return value;
  return -*value;
}

QString DocumentSchema::defaultCurrencyCode() { return qd::defaultCurrencyCode(); }

// A document without a currency code does not count as being in the default currency.
bool DocumentSchema::isDefaultCurrency() const {
  std::optional<QString> code = text(QStringLiteral("currencyCode"));
  return code && *code == defaultCurrencyCode();
}

std::optional<QString> DocumentSchema::currencyString() const {
  if (!qyReadIsReceipt()) return std::nullopt;
  QString code = text(QStringLiteral("currencyCode")).value_or(QString());
  return code.isEmpty() ? QStringLiteral("???") : code;
}

void DocumentSchema::setQyCurrencyCode(const std::optional<QString>& input) {
  const QString key = QStringLiteral("currencyCode");
  NormalizedCurrencyCode normalized = normalizeCurrencyCode(input);
  if (normalized.fromAlias)
    LumoLogger::log().warn(QStringLiteral("Using fallback for currency code. Sample: ") +
                           text(key).value_or(QString()));
  // Stored first, because the next line reads the attribute back, writes that value again and asks
  // for a rate if one is needed.
  setValue(key, normalized.code);
  setExchangeRateRelatedPrimitiveValue(primitiveValue(key), key);
}

void DocumentSchema::setExchangeRateRelatedPrimitiveValue(const Value& value, const QString& key) {
  // Written before the checks, since the currency test reads currencyCode back: with EUR as
  // default, a change to USD can ask for a rate and a change to EUR cannot.
  setKVOPrimitiveValue(key, value);
  // Only stored documents ask: the import applies the rate to the documents it makes itself.
  if (!isUpdated() || flag(QStringLiteral("busy"))) return;
  std::optional<QString> code = text(QStringLiteral("currencyCode"));
  if (!code || *code == defaultCurrencyCode()) return;
  if (std::shared_ptr<ExchangeRateService> service = currentExchangeRateService())
    service->updateExchangeRateForDocument(*this);
}

}  // namespace qd
