/*
 * Turns one clicked value into attribute changes on a document, followed by a single save of its
 * context. assignFoundValue chooses the attribute by kind; amounts in tax mode go through
 * assignTax, which derives a rate from the gross and looks it up in the caller's list. An element
 * whose class does not fit its kind returns before the save and leaves the document untouched.
 */
#include "inspector/detail/click_to_assign.h"

#include "foundation/logger.h"
#include "foundation/tax_rate.h"
#include "model/document_display_values.h"
#include "model/tax_details.h"
#include "platform/store/context_operations.h"

#include <algorithm>

namespace qd {

namespace {

// With gross 119, stored tax 12 and a click on 7 in add mode, value becomes 19 and the rate 19 *
// 100 / 100 = 19. If 19 is listed, setTaxForRate gets the sum; otherwise, or without a rate, only
// the plain tax is set.
void assignTax(DocumentSchema& document, Decimal value, bool add, const std::vector<double>& taxRates) {
  if (add) value += document.decimal(QStringLiteral("tax")).value_or(Decimal());
  const std::optional<Decimal> rate = rateFromGrossWithTax(document.decimal(QStringLiteral("gross")), value);
  LumoLogger::log().log(QStringLiteral("Found rate for %1: %2").arg(value.toString(), rate ? rate->toString() : QStringLiteral("nil")),
                        16);
  const auto listed = rate ? std::find_if(taxRates.begin(), taxRates.end(),
                                          [&](double candidate) { return Decimal::parse(qyKeyForTaxRate(candidate)) == *rate; })
                           : taxRates.end();
  if (listed != taxRates.end()) {
    setTaxForRate(document, value, *listed);
  } else {
    removeAllTaxValues(document);
    document.setValue(QStringLiteral("tax"), value);
  }
}

}  // namespace

std::optional<Decimal> rateFromGrossWithTax(const std::optional<Decimal>& gross, const Decimal& tax) {
  // Tax below gross keeps the divisor gross - tax above zero. Rounding absorbs cent differences:
  // gross 49.99 with tax 7.98 gives 798 / 42.01 = 18.995..., hence 19.0.
  if (!gross || !(tax < *gross)) return std::nullopt;
  return (tax * Decimal::parse(u"100") / (*gross - tax)).rounded(1);
}

bool assignFoundValue(DocumentSchema& document, FoundKind kind, const VXFoundElement& element, ClickModes modes,
                      const std::vector<double>& taxRates) {
  switch (kind) {
    case FoundKind::Amount: {
      const auto* number = dynamic_cast<const VXFoundNumber*>(&element);
      if (!number) return false;
      if (modes.tax) assignTax(document, number->decimalNumber(), modes.add, taxRates);
      else document.setValue(QStringLiteral("gross"), number->decimalNumber());
      break;
    }
    case FoundKind::Date: {
      const auto* date = dynamic_cast<const VXFoundDate*>(&element);
      if (!date) return false;
      setDayDate(document, date->date);
      break;
    }
    case FoundKind::Iban:
      document.setValue(QStringLiteral("iban"), element.string);
      break;
    case FoundKind::Identifier:
      document.setValue(QStringLiteral("title"), element.string);
      break;
    case FoundKind::Other:
      return false;
  }
  if (ObjectContext* context = document.context()) qySaveAndHandleError(*context);
  return true;
}

}  // namespace qd
