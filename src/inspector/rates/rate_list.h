// The day's rate list as the exchange-rate service answers it: one line per currency, its
// code, a tab and the units of that currency per unit of a common base. One list serves
// every currency pair of its day.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_INSPECTOR_RATES_RATE_LIST_H_
#define QUILLDESK_INSPECTOR_RATES_RATE_LIST_H_

#include "platform/kit/decimal.h"

#include <QHash>
#include <QString>

#include <optional>

namespace qd {

// Code for "no currency".
inline const QString kNoCurrencyCode = QStringLiteral("XXX");

// The usable values of the list: a code listed twice keeps its last value; lines without a
// tab, with an empty code, or whose value is no positive number are dropped.
QHash<QString, Decimal> parseRateList(const QString& text);

// True when the text holds at least one usable line: only such answers are worth keeping.
bool holdsRates(const QString& text);

// The rate that turns an amount in `from` into `to`: value(to) / value(from). Nothing when
// either code is missing from the list: counting it as 1 would book it at the base's value.
std::optional<Decimal> rateBetween(const QString& text, const QString& from, const QString& to);

// gross × rate in cents, halves away from zero.
Decimal applyExchangeRate(const Decimal& rate, const Decimal& gross);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_RATES_RATE_LIST_H_
