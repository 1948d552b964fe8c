// qyOpenUrl: opens a web link in the default browser with the referral query item
// "ref" = "ledra-<version>" added before the fragment, which is kept. True when the desktop
// took the link. Main thread.

#ifndef QUILLDESK_UIKIT_OPEN_URL_H_
#define QUILLDESK_UIKIT_OPEN_URL_H_

#include <QUrl>

namespace qd {

// The user default naming the help site ("https://quilldesk.org" when unset).
inline const QString kHelpHostDefaultsKey = QStringLiteral("HelpHost");

// The link as it is opened.
QUrl withReferral(const QUrl& url);
bool qyOpenUrl(const QUrl& url);
// The help page's section on the help site: path "/help", query "ref=quilldesk", the
// section as fragment. The address is a translatable text, so that a translation may point
// to another page; before the referral is added.
QUrl helpPage(const QString& section);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_OPEN_URL_H_
