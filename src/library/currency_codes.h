// The currency codes the library offers: current and withdrawn ISO 4217 codes and a few
// more (crypto currencies such as BTC, ETH, DASH and DOGE), in ascending order.
//
// Thread-safe: built once.

#ifndef QUILLDESK_LIBRARY_CURRENCY_CODES_H_
#define QUILLDESK_LIBRARY_CURRENCY_CODES_H_

#include <QStringList>

namespace qd {

// 321 codes without repeats.
const QStringList& allCurrencyCodes();

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_CURRENCY_CODES_H_
