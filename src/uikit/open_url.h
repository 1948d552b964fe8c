// qyOpenUrl: opens a web link in the default browser with the referral query item
// "ref" = "ledra-<version>" added before the fragment, which is kept. True when the desktop
// took the link. Main thread.

#ifndef QUILLDESK_UIKIT_OPEN_URL_H_
#define QUILLDESK_UIKIT_OPEN_URL_H_

#include <QUrl>

namespace qd {

// The link as it is opened.
QUrl withReferral(const QUrl& url);
bool qyOpenUrl(const QUrl& url);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_OPEN_URL_H_
