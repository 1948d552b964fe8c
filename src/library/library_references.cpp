// The library's currency list and its document reference numbers.

#include <algorithm>
#include <limits>

#include "library/currency_codes.h"
#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "model/tokens/token_template.h"
#include "model/tokens/value_key_path_source.h"
#include "platform/kit/dates.h"
#include "platform/store/context_operations.h"

namespace qd {
namespace {

// Not a currency code, so code that takes a choice from the list has to leave this entry out.
const QString kCurrencySeparator = QStringLiteral("---");
const QString kReferenceCounterKey = QStringLiteral("sReferenceCounter");

}  // namespace

// With EUR as library currency and matching documents in USD, CHF and USD, the list begins EUR,
// CHF, USD, ---, ADP. Without a context, or when the fetch fails, the part for used currencies is
// empty. A code above the separator can appear again below it.
QStringList VXLedraLibrary::supportedCurrencies() const {
  const QString libraryCurrency = currency();
  QStringList used;
  if (ObjectContext* context = moc()) {
    const std::optional<std::vector<RecordPtr>> documents = qyFetchReadingAll(
        *context, DocumentSchema::kEntityName,
        Predicate::format(
            QStringLiteral(
                "(deleted_ <> TRUE AND archived <> TRUE) AND currencyCode <> %@ AND confirmed == TRUE"),
            {Value(libraryCurrency)}));
    for (const RecordPtr& document : documents.value_or(std::vector<RecordPtr>())) {
      const Value code = document->value(QStringLiteral("currencyCode"));
      if (code.isString()) used.append(code.toString());
    }
  }
  used.removeDuplicates();
  std::sort(used.begin(), used.end());
  QStringList list{libraryCurrency};
  list += used;
  list.append(kCurrencySeparator);
  list += allCurrencyCodes();
  return list;
}

int64_t VXLedraLibrary::referenceCounter() {
  std::shared_ptr<SettingsSchema> settings = settingsSynced();
  // Without a settings record the counter reads 1, while a record that holds no number falls back
  // to 0.
  if (!settings) return 1;
  return settings->value(kReferenceCounterKey).toInt(0);
}

// Fills the template from the current counter and time without advancing the counter, so repeated
// calls see the same counter until updateNextReferenceNumber runs. Without a template the result
// is empty.
QString VXLedraLibrary::nextReferenceNumber() {
  std::shared_ptr<SettingsSchema> settings = settingsSynced();
  const std::optional<QString> templateText =
      settings ? settings->text(QStringLiteral("sTemplateReference")) : std::nullopt;
  if (!templateText) return QString();
  const ValueKeyPathSource record(Value({{QStringLiteral("counter"), Value(referenceCounter())},
                                         {QStringLiteral("today"), Value(Clock::now())}}));
  return stringForObject(record, templateText).value_or(QString());
}

void VXLedraLibrary::updateNextReferenceNumber() {
  const int64_t counter = referenceCounter();
  // At the largest 64-bit value the counter stays where it is, since adding 1 would be signed
  // overflow, which C++ leaves undefined.
  if (std::shared_ptr<SettingsSchema> settings = settingsSynced();
      settings && counter < std::numeric_limits<int64_t>::max())
    settings->setValue(kReferenceCounterKey, Value(counter + 1));
  // Runs even when the counter did not change, and saves whatever else is pending in the context.
  if (ObjectContext* context = moc()) qySaveAndHandleError(*context);
}

}  // namespace qd
