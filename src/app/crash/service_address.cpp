/*
 * Decides by scheme first: https passes with any host, while plain http needs the name localhost
 * or a literal loopback address, without a name lookup.
 */
#include "app/crash/service_address.h"

#include <QHostAddress>

namespace qd {

bool isAllowedServiceUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  if (url.scheme() != QLatin1String("http")) return false;
  if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(url.host());
  return !address.isNull() && address.isLoopback();
}

}  // namespace qd
