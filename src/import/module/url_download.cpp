/*
 * Downloads a web address as a chain of single GET requests. Each pass of the loop checks the
 * scheme, lets one request run to its end in a nested event loop, and then either takes its
 * outcome or moves on to the redirect target. The network manager lives for one download and
 * serves all its requests.
 */
#include "import/module/url_download.h"

#include "foundation/logger.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace qd {

namespace {

bool isWebScheme(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

struct Response {
  QByteArray data;
  QString failure;
  QUrl redirect;  // set for a redirect status with a location
};

// One request, redirects not followed: the caller counts and checks them.
Response fetch(QNetworkAccessManager& manager, const QUrl& url, const DownloadLimits& limits) {
  Response response;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(limits.transferTimeout.count()));
  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  bool tooLarge = false;
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
    response.data += reply->readAll();
    // A body of exactly maxBytes passes; the first chunk beyond it ends the transfer.
    if (response.data.size() <= limits.maxBytes) return;
    tooLarge = true;
    reply->abort();
  });
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply that has already finished would not emit the signal again, and the loop would wait
  // forever.
  if (!reply->isFinished()) loop.exec();
  if (!tooLarge) response.data += reply->readAll();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
  // Tested first because the abort also leaves a network error on the reply, which would hide the
  // real reason. A relative redirect location is resolved against the address just requested.
  if (tooLarge)
    response.failure = QStringLiteral("The address delivered more than %1 MB").arg(limits.maxBytes / (1024 * 1024));
  else if (status >= 300 && status < 400 && location.isValid())
    response.redirect = url.resolved(location.toUrl());
  else if (status >= 400)
    response.failure = QStringLiteral("The address answered with HTTP status %1").arg(status);
  else if (reply->error() != QNetworkReply::NoError)
    response.failure = QStringLiteral("The address could not be read (%1)").arg(reply->errorString());
  return response;
}

}  // namespace

Download downloadURL(const QUrl& url, const DownloadLimits& limits) {
  Download download;
  QNetworkAccessManager manager;
  QUrl current = url;
  // With maxRedirects at 10, the tenth redirect is still followed, making eleven requests at most;
  // an eleventh redirect is a failure.
  for (int redirects = 0; download.failure.isEmpty(); ++redirects) {
    // Checked on every pass, so a redirect to another scheme is refused before it is requested.
    if (!isWebScheme(current)) {
      download.failure = QStringLiteral("Only http and https addresses can be downloaded");
      break;
    }
    Response response = fetch(manager, current, limits);
    if (response.redirect.isEmpty()) {
      download.data = std::move(response.data);
      download.failure = response.failure;
      break;
    }
    if (redirects == limits.maxRedirects)
      download.failure = QStringLiteral("The address could not be read (more than %1 redirects)").arg(limits.maxRedirects);
    else if (current.scheme().toLower() == QLatin1String("https") && response.redirect.scheme().toLower() != QLatin1String("https"))
      download.failure = QStringLiteral("The address could not be read (a redirect from https to %1)").arg(response.redirect.scheme());
    current = response.redirect;
  }
  if (!download.failure.isEmpty()) {
    LumoLogger::log().warn(QStringLiteral("Download of %1 failed: %2").arg(url.toDisplayString(), download.failure));
    // Drops what came with a failure, such as the page of a 404 answer, so a failed download
    // carries no data.
    download.data.clear();
  }
  return download;
}

}  // namespace qd
