// One GET for exchange rates: https only (plain http is allowed on loopback, where tests
// serve), a transfer timeout, and an answer that counts only as status 200 with a body.
//
// Main thread only: the network manager lives there, and `done` runs there.

#ifndef QUILLDESK_INSPECTOR_RATES_RATE_FETCH_H_
#define QUILLDESK_INSPECTOR_RATES_RATE_FETCH_H_

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace qd {

struct RateFetchResult {
  std::optional<QByteArray> body;  // set only for a 200 with a non-empty body
  QString failure;                 // why there is no body
};

bool isAllowedRateAddress(const QUrl& url);

// How long a request may take; tests shorten it.
std::chrono::milliseconds rateFetchTimeout();
void setRateFetchTimeoutForTesting(std::chrono::milliseconds timeout);

void fetchRateText(const QUrl& url, std::function<void(RateFetchResult)> done);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_RATES_RATE_FETCH_H_
