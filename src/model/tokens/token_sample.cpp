/*
 * Supplies the values a template is previewed with. Two of them come from the library's shared
 * settings, with a fallback where a setting gives nothing usable; the rest are fixed, translated
 * or made at the call.
 */
#include "model/tokens/token_sample.h"

#include "foundation/uid.h"
#include "model/document_services.h"
#include "model/tokens/vx_token.h"
#include "platform/kit/dates.h"

namespace qd {

// A setting that does not read as an integer counts as 0, the same as no setting.
int64_t currentReferenceCounter() {
  return documentServices()->sharedSetting(QStringLiteral("sReferenceCounter")).asInt().value_or(0);
}

QString currentLibraryCurrencyCode() {
  const QString code = documentServices()->sharedSetting(QStringLiteral("sCurrency")).toString();
  return code.isEmpty() ? QStringLiteral("EUR") : code;
}

// Amounts stand under both their original and their normalized key, so either option of an amount
// token finds one, and they add up: 100.00 net and 19.00 tax make 119.00 gross.
ValueObject tokenSample() {
  const auto amount = [](const char* text) { return Value(Decimal::parse(QString::fromLatin1(text))); };
  // A tag is a dictionary with a "title" member because VXTokenTags::stringForValue reads that
  // member of each array entry.
  const auto tag = [](const char* title) { return Value({{QStringLiteral("title"), Value(title)}}); };
  return {
      {QStringLiteral("date"), Value(Clock::now())},
      {QStringLiteral("today"), Value(Clock::now())},
      {QStringLiteral("qyPaymentDate"), Value(Clock::now())},
      {QStringLiteral("qyGross"), amount("119.00")},
      {QStringLiteral("amountNormalized"), amount("119.00")},
      {QStringLiteral("qyReadNet"), amount("100.00")},
      {QStringLiteral("netNormalized"), amount("100.00")},
      {QStringLiteral("qyReadTax"), amount("19.00")},
      {QStringLiteral("taxNormalized"), amount("19.00")},
      {QStringLiteral("uid"), Value(qyUUID())},
      {QStringLiteral("currencyCode"), Value("EUR")},
      {QStringLiteral("qyTags"), Value(ValueArray{tag("tag1"), tag("tag2"), tag("tag3")})},
      {QStringLiteral("counter"), Value(currentReferenceCounter())},
      {QStringLiteral("title"), Value(translatedText(QStringLiteral("Title")))},
      {QStringLiteral("name"), Value("123")},
      {QStringLiteral("notes"), Value(translatedText(QStringLiteral("Notes")))},
      {QStringLiteral("qyCategoryTitle"), Value(translatedText(QStringLiteral("Category")))},
      {QStringLiteral("qyContactTitle"), Value(translatedText(QStringLiteral("Contact")))},
  };
}

}  // namespace qd
