// Updater: the update checks. It holds the release and the beta feed, decides which one a
// check reads, describes the installation to the update server in the feed's query, and
// reports a newer release with the link to its page. It never downloads or installs
// anything: installing is the package manager's job.
//
// The feed host is the user default "UpdateFeedHost" ("host" or "host:port"); while it is
// empty no updater exists and nothing is checked. Feeds are HTTPS, except on a loopback
// host. A check reads the feed only: no redirect is followed and nothing else is fetched.
// A feed over 1 MiB, a malformed one, a timeout or a TLS error end the check with
// checkFailed(). Automatic checks come at least an hour apart, also across launches.
//
// Main thread only.

#ifndef QUILLDESK_APP_SHELL_UPDATER_H_
#define QUILLDESK_APP_SHELL_UPDATER_H_

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

#include "app/shell/update_feed.h"

class QNetworkReply;

namespace qd {

class UserDefaults;

// What the program tells about itself, in place of a bundle's information dictionary.
struct BundleInfo {
  QString identifier;
  std::optional<QString> shortVersion;  // the version shown ("0.1.0", "1.2b3" on beta builds)
  std::optional<QString> version;       // the build

  // The running program's: "org.quilldesk.Quilldesk" and its version for both.
  static BundleInfo main();
};

class Updater : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kMaximumFeedBytes = 1024 * 1024;
  static constexpr int kMinimumAutomaticIntervalSeconds = 60 * 60;
  static inline const QString kFeedHostKey = QStringLiteral("UpdateFeedHost");
  static inline const QString kLastCheckKey = QStringLiteral("UpdateLastCheckTime");

  // The program's updater, made on the first call for BundleInfo::main() on the standard
  // defaults; null when no feed host is set.
  static Updater* shared();
  // Null, with a log line, when the defaults name no feed host. Creating starts a
  // background check unless the last automatic one is less than an hour ago.
  static std::unique_ptr<Updater> create(const BundleInfo& bundle, UserDefaults& defaults, QObject* parent = nullptr);

  const QUrl& updateURL() const { return updateURL_; }
  const QUrl& updateBetaURL() const { return updateBetaURL_; }
  // A build whose short version holds a "b" is a beta build; otherwise the user default "Beta".
  bool isBeta() const;
  QString releaseName() const;
  static QString osVersionString();
  static QString hardwareModel();

  // The feed the next check reads: the beta feed in beta mode or when it is the one set,
  // else the one set, else the release feed.
  QUrl feedURL() const;
  void setFeedURL(const QUrl& url);
  // The query items of the feed, in order ("cid" last, only when there is a client id).
  QList<QPair<QString, QString>> feedParameters() const;
  // Seconds between automatic checks as set at creation (60 in beta mode, else 240); the
  // checks themselves keep at least kMinimumAutomaticIntervalSeconds apart.
  int checkInterval() const { return checkInterval_; }

  // A check the user asked for: the beta feed when beta or in beta mode, else the release feed.
  void check(bool beta);
  void checkInBackground();
  // Gives up on a feed that sends nothing for this long (default 30 s).
  void setTransferTimeout(int milliseconds) { transferTimeoutMs_ = milliseconds; }

 public Q_SLOTS:
  void qyCheckForUpdates() { check(false); }
  void qyCheckForBetaUpdates() { check(true); }

 Q_SIGNALS:
  // A release newer than ours; userInitiated tells whether the user asked (show a dialog)
  // or not (a notification).
  void updateFound(const qd::UpdateFeedItem& item, bool userInitiated);
  void upToDate(bool userInitiated);
  void checkFailed(const QString& message, bool userInitiated);

 private:
  Updater(const BundleInfo& bundle, UserDefaults& defaults, const QUrl& releaseFeed, QObject* parent);
  void startCheck(bool userInitiated);
  void finishCheck(QNetworkReply* reply, bool userInitiated);
  void feedDidFinishLoading();
  void scheduleAutomaticCheck();

  BundleInfo bundle_;
  UserDefaults& defaults_;
  const QUrl updateURL_;
  const QUrl updateBetaURL_;
  QUrl feedURL_;  // the value last set
  int checkInterval_ = 240;
  int transferTimeoutMs_ = 30000;
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;  // the check in flight
  QTimer automaticTimer_;
};

}  // namespace qd

Q_DECLARE_METATYPE(qd::UpdateFeedItem)

#endif  // QUILLDESK_APP_SHELL_UPDATER_H_
