/*
 * Keeps one default currency code for the process behind a mutex and turns typed currencies into
 * codes. normalizeCurrencyCode takes the default when there is no input, then tries the alias
 * table, then falls back to upper case.
 */
#include "model/currency.h"

#include <mutex>

namespace qd {
namespace {

struct DefaultCurrency {
  std::mutex mutex;
  QString code = kFallbackCurrencyCode;  // guarded by mutex
};

// Created on first use, so the mutex and the code exist before any caller touches them.
DefaultCurrency& defaultCurrency() {
  static DefaultCurrency shared;
  return shared;
}

}  // namespace

// Returns a copy made while the lock is held, so a later change of the default does not alter what
// the caller has.
QString defaultCurrencyCode() {
  std::lock_guard lock(defaultCurrency().mutex);
  return defaultCurrency().code;
}

void setDefaultCurrencyCode(const QString& code) {
  std::lock_guard lock(defaultCurrency().mutex);
  defaultCurrency().code = code;
}

void resetDefaultCurrencyCode() { setDefaultCurrencyCode(kFallbackCurrencyCode); }

const QHash<QString, QString>& currencyCodeAliases() {
  static const QHash<QString, QString> kAliases = {
      {QStringLiteral("euro"), QStringLiteral("EUR")}, {QStringLiteral("euros"), QStringLiteral("EUR")},
      {QStringLiteral("€"), QStringLiteral("EUR")},    {QStringLiteral("$"), QStringLiteral("USD")},
      {QStringLiteral("us$"), QStringLiteral("USD")},  {QStringLiteral("sfr"), QStringLiteral("CHF")},
      {QStringLiteral("£"), QStringLiteral("GBP")},    {QStringLiteral("¥"), QStringLiteral("JPY")},
      {QStringLiteral("$a"), QStringLiteral("AUD")},   {QStringLiteral("a$"), QStringLiteral("AUD")},
      {QStringLiteral("au$"), QStringLiteral("AUD")},  {QStringLiteral("dm"), QStringLiteral("DEM")},
  };
  return kAliases;
}

// The input is lowered first because the alias keys are lower case: "Euro" becomes "euro" and
// gives EUR with fromAlias true, while "eur" is no alias and gives EUR with fromAlias false.
NormalizedCurrencyCode normalizeCurrencyCode(const std::optional<QString>& input) {
  QString code = input ? input->toLower() : defaultCurrencyCode();
  auto alias = currencyCodeAliases().constFind(code);
  if (alias != currencyCodeAliases().constEnd()) return {*alias, true};
  return {code.toUpper(), false};
}

}  // namespace qd
