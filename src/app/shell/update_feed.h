// The update feed: an RSS 2.0 document whose items each describe one release with the
// elements "version" (the build compared with ours), "shortVersion" (the version shown) and
// "link" (the release page). Elements are matched by local name, so a namespace prefix
// ("sparkle:version") is fine.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_APP_SHELL_UPDATE_FEED_H_
#define QUILLDESK_APP_SHELL_UPDATE_FEED_H_

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace qd {

struct UpdateFeedItem {
  QString version;
  QString shortVersion;  // the version when the item has none
  QUrl link;             // http or https only
};

// The items in feed order; nothing, with the reason in *error, for a document that is no
// RSS 2.0 feed or has an item without version or without an http(s) link.
std::optional<std::vector<UpdateFeedItem>> parseUpdateFeed(const QByteArray& xml, QString* error);

// Compares version texts as releases count: numbers part by part ("1.10" > "1.9", "1.2" ==
// "1.2.0"), and a pre-release after a letter before its release ("1.2b1" < "1.2b2" <
// "1.2"; "a" < "b" < "rc"). Negative, zero or positive.
int compareVersions(const QString& a, const QString& b);

// The item with the highest version; nothing for an empty list.
std::optional<UpdateFeedItem> newestItem(const std::vector<UpdateFeedItem>& items);

}  // namespace qd

#endif  // QUILLDESK_APP_SHELL_UPDATE_FEED_H_
