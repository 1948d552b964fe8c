/*
 * Asks the configured feed host for the list of releases and reports the outcome by signal.
 * create() builds an updater only for a usable host; the constructor chooses the release or the
 * beta feed and begins with a background check. User and background checks both go through
 * startCheck(), which allows one request at a time, and end in finishCheck(), which emits
 * updateFound, upToDate or checkFailed. The time of the last background check lives in the user
 * defaults, so the interval between them holds across launches too.
 */
#include "app/shell/updater.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>

#include "foundation/app_info.h"
#include "foundation/logger.h"
#include "platform/kit/dates.h"
#include "platform/kit/user_defaults.h"

namespace qd {
namespace {

const QString kPackage = QStringLiteral("QuilldeskUpdater: ");
const QString kReleasePath = QStringLiteral("/updater-linux");

// Accepts the name and literal loopback addresses. Other names are not resolved and count as
// remote, so they keep https.
bool isLoopbackHost(const QString& host) {
  if (host == QLatin1String("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// "host" or "host:port" (IPv6 in brackets); nothing for an empty or unusable setting.
std::optional<QUrl> releaseFeedFor(const QString& setting) {
  const QString trimmed = setting.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  QUrl url(QStringLiteral("https://") + trimmed + kReleasePath, QUrl::StrictMode);
  // The path comparison refuses settings that are more than a host and port: "host/x" would give
  // the path "/x/updater-linux".
  if (!url.isValid() || url.host().isEmpty() || url.path() != kReleasePath) return std::nullopt;
  // Plain HTTP only where nothing leaves the machine: the tests' servers.
  if (isLoopbackHost(url.host())) url.setScheme(QStringLiteral("http"));
  return url;
}

// Changes the path only: "/updater-linux" becomes "/updater-linux-beta" on the same host.
QUrl withBetaSuffix(QUrl url) {
  url.setPath(url.path() + QStringLiteral("-beta"));
  return url;
}

QString describe(const QUrl& url) { return url.isEmpty() ? QStringLiteral("nil") : url.toString(QUrl::FullyEncoded); }

// Every character but the unreserved ones escaped: QUrlQuery leaves "+" as it is, which
// servers read as a blank.
QString encodedQuery(const QList<QPair<QString, QString>>& items) {
  QStringList pairs;
  for (const auto& [key, value] : items)
    pairs << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
  return pairs.join(QLatin1Char('&'));
}

}  // namespace

BundleInfo BundleInfo::main() { return {QStringLiteral("org.quilldesk.Quilldesk"), appVersion(), appVersion()}; }

// The first call decides for the whole run. A null result is kept as well, so a feed host entered
// later counts from the next launch. qApp must exist by then, since it becomes the parent that
// owns the updater after release().
Updater* Updater::shared() {
  static Updater* const instance = create(BundleInfo::main(), UserDefaults::standard(), qApp).release();
  return instance;
}

std::unique_ptr<Updater> Updater::create(const BundleInfo& bundle, UserDefaults& defaults, QObject* parent) {
  const std::optional<QUrl> releaseFeed = releaseFeedFor(defaults.stringValue(kFeedHostKey));
  if (!releaseFeed) {
    LumoLogger::log().info(kPackage + QStringLiteral("no update checks: the setting ") + kFeedHostKey +
                           QStringLiteral(" names no feed host"));
    return nullptr;
  }
  return std::unique_ptr<Updater>(new Updater(bundle, defaults, *releaseFeed, parent));
}

Updater::Updater(const BundleInfo& bundle, UserDefaults& defaults, const QUrl& releaseFeed, QObject* parent)
    : QObject(parent),
      bundle_(bundle),
      defaults_(defaults),
      updateURL_(releaseFeed),
      updateBetaURL_(withBetaSuffix(releaseFeed)) {
  const bool beta = isBeta();
  LumoLogger::log().info(kPackage + QStringLiteral("init for ") + releaseName() + QStringLiteral(", isBeta = ") +
                         (beta ? QStringLiteral("true") : QStringLiteral("false")));
  if (beta) {
    if (isDebugMode()) LumoLogger::log().info(QStringLiteral("🐞 Dynamic Debug mode activated!"));
    // Prints the opposite of the current Debug value, which is the one to enter for switching it.
    LumoLogger::log().info(QStringLiteral("\n🐞 You may toggle additional debug features in the preferences file:\n") +
                           defaults_.filePath() + QStringLiteral(": Debug = ") +
                           (isDebugMode() ? QStringLiteral("false") : QStringLiteral("true")) + QLatin1Char('\n'));
  }
  setFeedURL(beta ? updateBetaURL_ : updateURL_);
  // In seconds; scheduleAutomaticCheck() raises the value to the minimum interval where it is
  // shorter.
  checkInterval_ = beta ? 60 : 240;
  automaticTimer_.setSingleShot(true);
  connect(&automaticTimer_, &QTimer::timeout, this, &Updater::checkInBackground);
  // Stays last: it may send the first request at once and then arms the timer from checkInterval_.
  checkInBackground();
}

// A small "b" anywhere in the short version, as in "1.2b1", makes this a beta; otherwise the
// user's Beta setting decides. It is evaluated at each call, not remembered from the constructor.
bool Updater::isBeta() const {
  if (bundle_.shortVersion && bundle_.shortVersion->contains(QLatin1Char('b'))) return true;
  return defaults_.boolValue(QStringLiteral("Beta"));
}

// Has the form identifier@shortVersion+version and serves as both the "rn" parameter and the
// User-Agent. A missing version leaves its place empty, but the separators stay.
QString Updater::releaseName() const {
  return bundle_.identifier + QLatin1Char('@') + bundle_.shortVersion.value_or(QString()) + QLatin1Char('+') +
         bundle_.version.value_or(QString());
}

QString Updater::osVersionString() { return QSysInfo::kernelVersion(); }

// Empty where the kernel offers no such file, as on machines without DMI data; at most 256 bytes
// are read.
QString Updater::hardwareModel() {
  QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.read(256)).trimmed();
}

// A beta program gets the beta feed whatever feedURL_ holds. A release program gets it only while
// feedURL_ is set to it, as check(true) does, and falls back to the release feed when feedURL_ is
// empty.
QUrl Updater::feedURL() const {
  if (isBeta() || feedURL_ == updateBetaURL_) {
    LumoLogger::log().info(kPackage + QStringLiteral("feedURL = ") + describe(updateBetaURL_));
    return updateBetaURL_;
  }
  LumoLogger::log().info(kPackage + QStringLiteral("feedURL = ") + describe(feedURL_));
  return feedURL_.isEmpty() ? updateURL_ : feedURL_;
}

void Updater::setFeedURL(const QUrl& url) { feedURL_ = url; }

// The values are unescaped here; startCheck() passes them through encodedQuery(). The "cid" pair
// is left out when the setting is empty.
QList<QPair<QString, QString>> Updater::feedParameters() const {
  const QLocale locale;
  const QStringList languages = locale.uiLanguages();
  const QString region =
      locale.territory() == QLocale::AnyTerritory ? QStringLiteral("XX") : QLocale::territoryToCode(locale.territory());
  QList<QPair<QString, QString>> items{
      {QStringLiteral("rn"), releaseName()},
      {QStringLiteral("os"), osVersionString()},
      {QStringLiteral("lang"), languages.isEmpty() ? QStringLiteral("en") : languages.first()},
      {QStringLiteral("locale"), locale.name()},
      {QStringLiteral("regio"), region},
      {QStringLiteral("model"), hardwareModel()},
      {QStringLiteral("version"), bundle_.shortVersion.value_or(QStringLiteral("0.0"))},
      {QStringLiteral("build"), bundle_.version.value_or(QStringLiteral("0"))},
  };
  const QString cid = defaults_.stringValue(QStringLiteral("cid"));
  if (!cid.isEmpty()) items.append({QStringLiteral("cid"), cid});
  QStringList described;
  for (const auto& [key, value] : items) described << key + QStringLiteral(" = ") + value;
  LumoLogger::log().log(QStringLiteral("feed URL: ") + describe(feedURL()) + QStringLiteral(" feedParameters: ") +
                            described.join(QStringLiteral(", ")),
                        kLogDebug);
  return items;
}

// Not held back by the automatic interval, and does not shift it either: the time of the last
// check is neither read nor written on this path.
void Updater::check(bool beta) {
  setFeedURL(beta || isBeta() ? updateBetaURL_ : updateURL_);
  LumoLogger::log().log(QStringLiteral("check for updates: ") + describe(feedURL()), kLogDebug);
  startCheck(true);
}

void Updater::checkInBackground() {
  const QDateTime last = defaults_.dateValue(kLastCheckKey);
  const QDateTime now = Clock::nowUtc();
  // Negative without a stored date and also when the clock was set back behind it; in both cases
  // the check runs now instead of waiting.
  const qint64 since = last.isValid() ? last.secsTo(now) : -1;
  if (since >= 0 && since < kMinimumAutomaticIntervalSeconds) {
    // Waits only for the remainder: 100 seconds after the last check, that is the minimum interval
    // less 100 seconds.
    automaticTimer_.start(int((kMinimumAutomaticIntervalSeconds - since) * 1000));
    return;
  }
  // Stored before the request is sent, so a failed check counts too and a restart does not repeat
  // it at once.
  defaults_.setValue(kLastCheckKey, Value(now));
  startCheck(false);
  scheduleAutomaticCheck();
}

void Updater::scheduleAutomaticCheck() {
  automaticTimer_.start(std::max(checkInterval_, kMinimumAutomaticIntervalSeconds) * 1000);
}

void Updater::startCheck(bool userInitiated) {
  if (reply_) {
    // One check at a time; a user's request during a background check still gets its answer.
    if (userInitiated) reply_->setProperty("userInitiated", true);
    return;
  }
  QUrl url = feedURL();
  url.setQuery(encodedQuery(feedParameters()), QUrl::StrictMode);
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, releaseName());
  // Redirects are not followed; such an answer arrives with its own status and fails the test for
  // 200 in finishCheck().
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(transferTimeoutMs_);
  QNetworkReply* reply = network_.get(request);
  // Kept on the reply and not captured by the lambda below, because a user's request may still
  // change it while the check is running.
  reply->setProperty("userInitiated", userInitiated);
  reply_ = reply;
  // received catches a body sent without an announced length, total one announced as too large.
  // The property has to be set before abort(), which finishes the reply and so leads to
  // finishCheck().
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
    if (received > kMaximumFeedBytes || total > kMaximumFeedBytes) {
      reply->setProperty("oversize", true);
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    // Deferred, because the reply is still emitting its signal and finishCheck() has yet to read
    // from it.
    reply->deleteLater();
    finishCheck(reply, reply->property("userInitiated").toBool());
  });
}

void Updater::finishCheck(QNetworkReply* reply, bool userInitiated) {
  // Back to the release feed after every check, so a single beta check stays single.
  feedDidFinishLoading();
  const auto fail = [&](const QString& why) {
    LumoLogger::log().warn(kPackage + QStringLiteral("update check failed: ") + why);
    Q_EMIT checkFailed(why, userInitiated);
  };
  // Comes before the general error test: abort() sets a network error as well, and its text would
  // hide the real reason.
  if (reply->property("oversize").toBool()) return fail(QStringLiteral("the feed is larger than 1 MiB"));
  if (reply->error() != QNetworkReply::NoError) return fail(reply->errorString());
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status != 200) return fail(QStringLiteral("the server answered %1").arg(status));
  QString error;
  const std::optional<std::vector<UpdateFeedItem>> items = parseUpdateFeed(reply->readAll(), &error);
  if (!items) return fail(error);
  const std::optional<UpdateFeedItem> newest = newestItem(*items);
  // The build version is preferred, then the short version; with neither, "0" makes any release
  // numbered above zero count as newer.
  const QString ours = bundle_.version.value_or(bundle_.shortVersion.value_or(QStringLiteral("0")));
  // An empty feed, an equal version and an older one all end as up to date.
  if (newest && compareVersions(newest->version, ours) > 0) {
    LumoLogger::log().info(kPackage + QStringLiteral("update found: ") + newest->shortVersion);
    Q_EMIT updateFound(*newest, userInitiated);
  } else {
    Q_EMIT upToDate(userInitiated);
  }
}

void Updater::feedDidFinishLoading() { setFeedURL(updateURL_); }

}  // namespace qd
