// Which addresses the crash reports and support requests may go to: https anywhere, plain http
// only to this machine (local test servers), never anything else.

#ifndef QUILLDESK_APP_CRASH_SERVICE_ADDRESS_H_
#define QUILLDESK_APP_CRASH_SERVICE_ADDRESS_H_

#include <QUrl>

namespace qd {

bool isAllowedServiceUrl(const QUrl& url);

}  // namespace qd

#endif  // QUILLDESK_APP_CRASH_SERVICE_ADDRESS_H_
