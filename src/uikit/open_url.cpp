#include "uikit/open_url.h"

#include "foundation/app_info.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace qd {

QUrl withReferral(const QUrl& url) {
  QUrl referred = url;
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("ref"), QStringLiteral("ledra-%1").arg(appVersion()));
  referred.setQuery(query);
  return referred;
}

bool qyOpenUrl(const QUrl& url) { return QDesktopServices::openUrl(withReferral(url)); }

}  // namespace qd
