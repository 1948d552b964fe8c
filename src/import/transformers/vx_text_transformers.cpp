/*
 * Converts values to texts, integers and truth values through the shared helpers toString, toInt
 * and boolValue. The transformers keep no state of their own; what they return for a value without
 * text differs from class to class.
 */
#include "import/transformers/vx_text_transformers.h"

#include "import/parsers/vx_receipt_parser_bank.h"
#include "platform/kit/value_text.h"

namespace qd {

namespace {

// Both directions use this form: "ab 12" becomes "AB12", and a value without text becomes "".
QString normalIban(const Value& value) {
  QString text = toString(value).value_or(QString()).toUpper();
  text.removeIf([](QChar c) { return c.isSpace(); });
  return text;
}

}  // namespace

Value VXIBANTransformer::transformedValue(const Value& value) const {
  // Checked first, because normalIban would turn an empty value into "" and lose the difference.
  return value.isNone() ? Value() : Value(normalIban(value));
}

Value VXIBANTransformer::reverseTransformedValue(const Value& value) const {
  const QString iban = normalIban(value);
  return VXReceiptParserBank().validateIBAN(iban) ? iban : QString();
}

Value VXUppercaseTransformer::transformedValue(const Value& value) const {
  const std::optional<QString> text = toString(value);
  return text ? Value(text->toUpper()) : Value();
}

Value VXStringTransformer::transformedValue(const Value& value) const {
  const std::optional<QString> text = toString(value);
  return text ? Value(*text) : Value();
}

Value VXIntegerNumberTransformer::reverseTransformedValue(const Value& value) const {
  // A value without text is read as empty text, so the result is a number and not missing.
  return Value(toInt(toString(value).value_or(QString())));
}

Value VXYESTransformer::transformedValue(const Value& value) const {
  return value.isMissing() ? false : boolValue(value);
}

Value VXNOTransformer::transformedValue(const Value& value) const {
  // A return of its own keeps this a Boolean; in one conditional expression with the numbers
  // below, true would become the integer 1.
  if (value.isMissing()) return true;
  return boolValue(value) ? 0 : 1;
}

}  // namespace qd
