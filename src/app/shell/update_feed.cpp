/*
 * Turns feed XML into release items and ranks them by version. parseUpdateFeed() walks the stream
 * level by level, from rss through channel to item, and rejects the whole feed at the first
 * unusable item. newestItem() then picks the maximum with compareVersions(), which works on the
 * numbers and the pre-release tag that parse() takes from each text.
 */
#include "app/shell/update_feed.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>

namespace qd {
namespace {

// A text that does not start with a number keeps these defaults. Its missing numbers compare as 0,
// so "abc" equals "0.0".
struct ParsedVersion {
  std::vector<long long> numbers;
  bool preRelease = false;
  QString tag;  // the letters of a pre-release ("b", "rc")
  long long tagNumber = 0;
};

ParsedVersion parse(const QString& text) {
  // Anchored at the start only, so text after the match is ignored. "1.2-rc.3" gives the numbers 1
  // and 2, the tag "rc" and the tag number 3; "1.2b" gives the tag number 0.
  static const QRegularExpression kShape(QStringLiteral("^([0-9]+(?:\\.[0-9]+)*)(?:[-.]?([A-Za-z]+)\\.?([0-9]*))?"));
  ParsedVersion version;
  const QRegularExpressionMatch match = kShape.match(text.trimmed());
  if (!match.hasMatch()) return version;
  for (const QString& part : match.captured(1).split(QLatin1Char('.'))) version.numbers.push_back(part.toLongLong());
  if (match.hasCaptured(2) && !match.captured(2).isEmpty()) {
    version.preRelease = true;
    version.tag = match.captured(2).toLower();
    version.tagNumber = match.captured(3).toLongLong();
  }
  return version;
}

}  // namespace

int compareVersions(const QString& a, const QString& b) {
  const ParsedVersion left = parse(a);
  const ParsedVersion right = parse(b);
  const size_t parts = std::max(left.numbers.size(), right.numbers.size());
  for (size_t i = 0; i < parts; ++i) {
    const long long l = i < left.numbers.size() ? left.numbers[i] : 0;
    const long long r = i < right.numbers.size() ? right.numbers[i] : 0;
    // The first differing number decides before any tag is looked at, so "1.10b1" ranks above
    // "1.9".
    if (l != r) return l < r ? -1 : 1;
  }
  if (left.preRelease != right.preRelease) return left.preRelease ? -1 : 1;
  // Both sides are pre-releases or both are releases here; two releases have empty tags and fall
  // through to 0.
  if (left.tag != right.tag) return left.tag < right.tag ? -1 : 1;
  if (left.tagNumber != right.tagNumber) return left.tagNumber < right.tagNumber ? -1 : 1;
  return 0;
}

// error may be null, and is written only on failure.
std::optional<std::vector<UpdateFeedItem>> parseUpdateFeed(const QByteArray& xml, QString* error) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  QXmlStreamReader reader(xml);
  if (!reader.readNextStartElement() || reader.name() != QLatin1String("rss"))
    return fail(QStringLiteral("the feed is no RSS document"));
  std::vector<UpdateFeedItem> items;
  bool inChannel = false;
  while (reader.readNextStartElement()) {
    if (!inChannel) {
      if (reader.name() != QLatin1String("channel")) {
        reader.skipCurrentElement();
        continue;
      }
      // Nothing is skipped here, so the next readNextStartElement() steps into the channel's
      // children. It returns false where the channel closes, which ends the loop.
      inChannel = true;
      continue;
    }
    if (reader.name() != QLatin1String("item")) {
      // Skips the element with all its content; otherwise the next read would step into its
      // children and take them for members of the channel.
      reader.skipCurrentElement();
      continue;
    }
    UpdateFeedItem item;
    // Children may come in any order; when one is repeated, the last one counts.
    while (reader.readNextStartElement()) {
      const QStringView name = reader.name();
      if (name == QLatin1String("version")) {
        item.version = reader.readElementText().trimmed();
      } else if (name == QLatin1String("shortVersion") || name == QLatin1String("shortVersionString")) {
        item.shortVersion = reader.readElementText().trimmed();
      } else if (name == QLatin1String("link")) {
        item.link = QUrl(reader.readElementText().trimmed(), QUrl::StrictMode);
      } else {
        reader.skipCurrentElement();
      }
    }
    if (item.version.isEmpty()) return fail(QStringLiteral("a feed item has no version"));
    // A relative link has an empty scheme and is refused here as well.
    const QString scheme = item.link.scheme();
    if (!item.link.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
      return fail(QStringLiteral("a feed item has no web link"));
    if (item.shortVersion.isEmpty()) item.shortVersion = item.version;
    items.push_back(std::move(item));
  }
  // Malformed XML ends the loops just as a closing element does, so only this check tells the two
  // apart.
  if (reader.hasError()) return fail(QStringLiteral("the feed is no well-formed XML: ") + reader.errorString());
  if (!inChannel) return fail(QStringLiteral("the feed has no channel"));
  return items;
}

std::optional<UpdateFeedItem> newestItem(const std::vector<UpdateFeedItem>& items) {
  if (items.empty()) return std::nullopt;
  // max_element returns the first of equal maxima, so among items of the same version the earlier
  // one in the feed wins.
  return *std::max_element(items.begin(), items.end(), [](const UpdateFeedItem& a, const UpdateFeedItem& b) {
    return compareVersions(a.version, b.version) < 0;
  });
}

}  // namespace qd
