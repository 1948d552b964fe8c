/*
 * Adds the referral item to a link and passes it to the desktop, and composes the help page
 * address.
 */
#include "uikit/open_url.h"

#include "foundation/app_info.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace qd {

QUrl withReferral(const QUrl& url) {
  QUrl referred = url;
  // Starts from the link's own query, so "?a=1" keeps its item and gains "&ref=..." after it.
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("ref"), QStringLiteral("ledra-%1").arg(appVersion()));
  referred.setQuery(query);
  return referred;
}

bool qyOpenUrl(const QUrl& url) { return QDesktopServices::openUrl(withReferral(url)); }

QUrl helpPage(const QString& section) {
  QUrl page(UserDefaults::standard().stringValue(kHelpHostDefaultsKey, QStringLiteral("https://quilldesk.org")));
  page.setPath(QStringLiteral("/help"));
  page.setQuery(QStringLiteral("ref=quilldesk"));
  page.setFragment(section);
  return QUrl(localize(page.toString()));
}

}  // namespace qd
