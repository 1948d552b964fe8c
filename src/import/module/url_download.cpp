#include "import/module/url_download.h"

#include "foundation/logger.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace qd {

Download downloadURL(const QUrl& url, const DownloadLimits& limits) {
  Download download;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    download.failure = QStringLiteral("Only http and https addresses can be downloaded");
    return download;
  }
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(limits.maxRedirects);
  request.setTransferTimeout(static_cast<int>(limits.transferTimeout.count()));
  QNetworkReply* reply = manager.get(request);
  bool tooLarge = false;
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
    download.data += reply->readAll();
    if (download.data.size() <= limits.maxBytes) return;
    tooLarge = true;
    reply->abort();
  });
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  if (!tooLarge) download.data += reply->readAll();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (tooLarge)
    download.failure = QStringLiteral("The address delivered more than %1 MB").arg(limits.maxBytes / (1024 * 1024));
  else if (status >= 400)
    download.failure = QStringLiteral("The address answered with HTTP status %1").arg(status);
  else if (reply->error() != QNetworkReply::NoError)
    download.failure = QStringLiteral("The address could not be read (%1)").arg(reply->errorString());
  delete reply;
  if (!download.failure.isEmpty()) {
    LumoLogger::log().warn(QStringLiteral("Download of %1 failed: %2").arg(url.toDisplayString(), download.failure));
    download.data.clear();
  }
  return download;
}

}  // namespace qd
