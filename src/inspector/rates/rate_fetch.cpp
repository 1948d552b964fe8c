#include "inspector/rates/rate_fetch.h"

#include <QHostAddress>
#include <QMultiHash>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <atomic>

namespace qd {

namespace {

constexpr std::chrono::milliseconds kDefaultTimeout{15000};
std::atomic<int64_t> timeoutMs{kDefaultTimeout.count()};

QNetworkAccessManager& manager() {
  static auto* shared = new QNetworkAccessManager();  // lives for the run, like the cache
  return *shared;
}

// The requests still running, by host. Requests to one host that start together share Qt's
// lookup of its name; when that lookup fails, Qt fails all but one of them at once and leaves
// that one waiting for its transfer timeout. A host one request could not find is not found
// for the others either: they end with it.
QMultiHash<QString, QNetworkReply*>& runningByHost() {
  static QMultiHash<QString, QNetworkReply*> running;
  return running;
}
const char* const kHostNotFoundProperty = "qdHostNotFound";

void endTheOthersOfAnUnknownHost(QNetworkReply* failed) {
  const QString host = failed->url().host();
  runningByHost().remove(host, failed);
  if (failed->error() != QNetworkReply::HostNotFoundError && !failed->property(kHostNotFoundProperty).toBool()) return;
  for (QNetworkReply* other : runningByHost().values(host)) {
    if (runningByHost().remove(host, other) == 0) continue;  // ended by an earlier abort
    other->setProperty(kHostNotFoundProperty, true);
    other->abort();
  }
}

bool isLoopback(const QUrl& url) {
  if (url.host() == QLatin1String("localhost")) return true;
  const QHostAddress address(url.host());
  return !address.isNull() && address.isLoopback();
}

}  // namespace

bool isAllowedRateAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty()) return false;
  return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url));
}

std::chrono::milliseconds rateFetchTimeout() { return std::chrono::milliseconds(timeoutMs.load()); }

void setRateFetchTimeoutForTesting(std::chrono::milliseconds timeout) { timeoutMs = timeout.count(); }

void fetchRateText(const QUrl& url, std::function<void(RateFetchResult)> done) {
  if (!isAllowedRateAddress(url)) {
    done(RateFetchResult{std::nullopt, QStringLiteral("not an https address")});
    return;
  }
  QNetworkRequest request(url);
  request.setTransferTimeout(static_cast<int>(rateFetchTimeout().count()));
  QNetworkReply* reply = manager().get(request);
  runningByHost().insert(url.host(), reply);
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
    reply->deleteLater();
    endTheOthersOfAnUnknownHost(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error =
        reply->property(kHostNotFoundProperty).toBool() ? QNetworkReply::HostNotFoundError : reply->error();
    RateFetchResult result;
    // Qt's error texts quote the address, token and all: the failure names the error only.
    if (error != QNetworkReply::NoError)
      result.failure = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
    else if (status != 200)
      result.failure = QStringLiteral("HTTP status %1").arg(status);
    else if (QByteArray body = reply->readAll(); body.isEmpty())
      result.failure = QStringLiteral("empty answer");
    else
      result.body = std::move(body);
    done(std::move(result));
  });
}

}  // namespace qd
