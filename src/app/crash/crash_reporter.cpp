/*
 * Collects events, keeps them as JSON files and posts them to the crash service. The capture
 * methods build an event on the caller's thread and queue it; on the queue, process asks the
 * before-send step, writes the file and calls sendPending, which posts from the folder, oldest
 * first, and deletes what was accepted. Without a service address the event is only kept, marked
 * as not yet allowed, and the question is asked when an address exists. start sets the options and
 * sends what earlier runs left.
 */
#include "app/crash/crash_reporter.h"

#include "app/crash/service_address.h"
#include "foundation/json.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/serial_queue.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

#include <deque>
#include <mutex>

namespace qd {

namespace {

// Passed on as the transfer timeout, 15 seconds.
constexpr int kSendTimeoutMs = 15000;
// Marks a kept event whose sending the before-send step has not yet allowed.
const QString kConsentKey = QStringLiteral("_consent");

// The event as it would be written, at most kMaxEventBytes: breadcrumbs go first, then the
// module list, then the message is cut.
QByteArray boundedEventBytes(Value event) {
  // Works on its own copy and measures again after dropping details, so an event that fits is
  // written whole and the message is touched only as a last resort.
  QByteArray bytes = stableJSONBytes(event);
  if (bytes.size() <= CrashReporter::kMaxEventBytes) return bytes;
  event.remove(QStringLiteral("breadcrumbs"));
  if (event.contains(QStringLiteral("crash"))) {
    Value crash = event[QStringLiteral("crash")];
    crash.remove(QStringLiteral("modules"));
    event.insert(QStringLiteral("crash"), crash);
  }
  bytes = stableJSONBytes(event);
  if (bytes.size() <= CrashReporter::kMaxEventBytes) return bytes;
  event.insert(QStringLiteral("message"), event[QStringLiteral("message")].toString().left(4096));
  return stableJSONBytes(event);
}

}  // namespace

// Shared with the queued jobs, each of which holds its own reference. The mutex guards the
// options, user, tags, crash flag and breadcrumbs, which callers set and the queue reads.
struct CrashReporter::Impl {
  mutable std::mutex mutex;
  CrashReporterOptions options;
  QString userId;
  ValueObject tags;
  bool crashedLastRun = false;
  std::deque<Value> breadcrumbs;
  SerialQueue queue{QStringLiteral("crash-reporter")};

  // Runs on the caller's thread, so timestamp, tags and breadcrumbs are those of the moment of
  // capture, however long the event then waits in the queue.
  Value newEvent(const QString& level, const QString& message) {
    const std::lock_guard lock(mutex);
    ValueArray crumbs(breadcrumbs.begin(), breadcrumbs.end());
    Value event{{QStringLiteral("event_id"), QUuid::createUuid().toString(QUuid::Id128)},
                {QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                {QStringLiteral("level"), level},
                {QStringLiteral("platform"), QStringLiteral("native")},
                {QStringLiteral("release"), options.release},
                {QStringLiteral("environment"), options.environment},
                {QStringLiteral("user"), Value{{QStringLiteral("id"), userId}}},
                {QStringLiteral("tags"), Value(tags)},
                {QStringLiteral("breadcrumbs"), Value(std::move(crumbs))}};
    if (!message.isEmpty()) event.insert(QStringLiteral("message"), message);
    return event;
  }

  // Returns a copy taken under the lock. The mutex is not recursive, so a caller that already
  // holds it would deadlock.
  QString dsn() const {
    const std::lock_guard lock(mutex);
    return options.dsn;
  }

  // Queue thread. The before-send step decides; an allowed event is kept, then sent.
  void process(Value event) {
    const bool canSend = !dsn().isEmpty();
    if (canSend) {
      // A refused event ends here and never reaches the disk.
      if (!allowedToSend(event)) return;
    } else {
      event.insert(kConsentKey, QStringLiteral("pending"));
    }
    // Written before the attempt to send, so a failed post leaves the file for a later try.
    keep(event);
    if (canSend) sendPending();
  }

  bool allowedToSend(Value& event) {
    std::function<bool(Value&)> beforeSend;
    {
      const std::lock_guard lock(mutex);
      // Copied under the lock but called outside it, so the callback may use the reporter without
      // a deadlock and a slow one does not hold up other threads.
      beforeSend = options.beforeSend;
    }
    // Taken out first, so that neither the callback nor the service sees the internal mark. The
    // callback gets the event by reference and may change it; with no callback set, sending is
    // allowed.
    event.remove(kConsentKey);
    return !beforeSend || beforeSend(event);
  }

  QString pendingFolder() const {
    const std::lock_guard lock(mutex);
    return options.pendingFolder;
  }

  QStringList pendingNames() const {
    // Name order is time order because keep pads the milliseconds to 13 digits: 999 becomes
    // 0000000000999.
    return QDir(pendingFolder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
  }

  void keep(const Value& event) {
    const QString folder = pendingFolder();
    // An event that cannot be kept is lost, since sendPending posts only what it reads from files.
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    // Names sort by the time they were kept, so the oldest are sent, and dropped, first.
    const QString name = QStringLiteral("%1-%2.json")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
                             .arg(event[QStringLiteral("event_id")].toString());
    writeFileAtomically(QDir(folder).filePath(name), boundedEventBytes(event));
    // Listed after the write, so the new event counts towards the limit and the oldest files make
    // room for it.
    QStringList names = pendingNames();
    while (names.size() > kMaxPendingEvents) QFile::remove(QDir(folder).filePath(names.takeFirst()));
  }

  // Sends what waits, oldest first; stops at the first failure so the rest waits too.
  void sendPending() {
    QString key;
    const QUrl store = storeUrlForDsn(dsn(), &key);
    // Without a usable address the files stay where they are.
    if (!store.isValid()) return;
    const QDir folder(pendingFolder());
    for (const QString& name : pendingNames()) {
      const QString path = folder.filePath(name);
      std::optional<QByteArray> bytes = readWholeFile(path);
      std::optional<Value> event = bytes ? parseJSON(*bytes) : std::nullopt;
      // A file that cannot be read as a JSON object could never be sent, so it is removed instead
      // of being tried on each run.
      if (!event || !event->isObject()) {
        QFile::remove(path);
        continue;
      }
      // Kept while there was no address, so the before-send step is asked now; a refusal deletes
      // the file.
      if (event->contains(kConsentKey)) {
        if (!allowedToSend(*event)) {
          QFile::remove(path);
          continue;
        }
        // Stored without the mark before posting, so that a failed post does not bring the
        // question up again.
        writeFileAtomically(path, boundedEventBytes(*event));
      }
      // Stopping keeps the order and spares a wait for the timeout on each remaining file while
      // the service is out of reach.
      if (!post(store, key, stableJSONBytes(*event))) return;
      // Deleted only after success. If the process ends in between, the event is sent again under
      // the same event_id.
      QFile::remove(path);
    }
  }

  // Blocks the queue thread: the local event loop drives the request until the reply has finished.
  static bool post(const QUrl& url, const QString& key, const QByteArray& body) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Crash-Auth", "key=" + key.toUtf8());
    request.setTransferTimeout(kSendTimeoutMs);
    QNetworkReply* reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The reply stays valid for the next line, because deleteLater only takes effect once control
    // is back in an event loop.
    reply->deleteLater();
    // Without an HTTP answer the status is 0 and the post counts as failed.
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
  }
};

CrashReporter::CrashReporter() : impl_(std::make_shared<Impl>()) {}

CrashReporter::~CrashReporter() { impl_->queue.stop(); }

void CrashReporter::start(CrashReporterOptions options) {
  {
    const std::lock_guard lock(impl_->mutex);
    // Set before the job is queued, so that sendPending already sees the new address and folder.
    impl_->options = std::move(options);
  }
  impl_->queue.async([impl = impl_] { impl->sendPending(); });
}

void CrashReporter::setUser(const QString& id) {
  const std::lock_guard lock(impl_->mutex);
  impl_->userId = id;
}

void CrashReporter::setTags(const ValueObject& tags) {
  const std::lock_guard lock(impl_->mutex);
  impl_->tags = tags;
}

void CrashReporter::setCrashedLastRun(bool crashed) {
  const std::lock_guard lock(impl_->mutex);
  impl_->crashedLastRun = crashed;
}

bool CrashReporter::crashedLastRun() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->crashedLastRun;
}

void CrashReporter::addBreadcrumb(const QString& level, const QString& category, const ValueObject& data) {
  Value crumb{{QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
              {QStringLiteral("level"), level},
              {QStringLiteral("category"), category},
              {QStringLiteral("data"), Value(data)}};
  const std::lock_guard lock(impl_->mutex);
  // The newest go to the back, and beyond the limit the oldest are dropped from the front.
  impl_->breadcrumbs.push_back(std::move(crumb));
  while (impl_->breadcrumbs.size() > static_cast<size_t>(kMaxBreadcrumbs)) impl_->breadcrumbs.pop_front();
}

void CrashReporter::captureEvent(const QString& level, const QString& message) {
  // The capture list is evaluated here, on the calling thread; only process runs on the queue.
  impl_->queue.async([impl = impl_, event = impl_->newEvent(level, message)] { impl->process(event); });
}

void CrashReporter::captureException(const QString& what) {
  Value event = impl_->newEvent(QStringLiteral("error"), what);
  event.insert(QStringLiteral("exception"), Value{{QStringLiteral("value"), what}});
  impl_->queue.async([impl = impl_, event] { impl->process(event); });
}

void CrashReporter::captureCrash(const PastRun& run) {
  auto texts = [](const QStringList& list) {
    ValueArray array;
    for (const QString& text : list) array.emplace_back(text);
    return Value(std::move(array));
  };
  // This release is the crashed run's. The event's own release field, filled in by newEvent, is
  // that of the run now reporting.
  Value crash{{QStringLiteral("summary"), run.summary()},
              {QStringLiteral("pid"), static_cast<int64_t>(run.pid)},
              {QStringLiteral("release"), run.release},
              {QStringLiteral("start"), run.start.toString(Qt::ISODateWithMs)},
              {QStringLiteral("frames"), texts(run.frames)},
              {QStringLiteral("modules"), texts(run.modules)}};
  // A run without a signal part gets no signal, name or address, so a made-up signal 0 is not
  // reported.
  if (run.endedBySignal()) {
    crash.insert(QStringLiteral("signal"), static_cast<int64_t>(run.signal));
    crash.insert(QStringLiteral("signalName"), run.signalName);
    crash.insert(QStringLiteral("address"), run.faultAddress);
  }
  if (!run.exception.isEmpty()) crash.insert(QStringLiteral("exception"), run.exception);
  Value event = impl_->newEvent(QStringLiteral("fatal"), QString());
  event.insert(QStringLiteral("breadcrumbs"), Value(ValueArray{}));  // this run's, not the crashed one's
  event.insert(QStringLiteral("crash"), crash);
  impl_->queue.async([impl = impl_, event] { impl->process(event); });
}

void CrashReporter::flush() { impl_->queue.barrier(); }

QUrl CrashReporter::storeUrlForDsn(const QString& dsn, QString* publicKey) {
  const QUrl url(dsn, QUrl::StrictMode);
  // The project is the last part of the path. With user name abc and path /42 the key is abc and
  // the result's path /api/42/store/; a path ending in a slash gives an empty project, which is
  // not a number.
  const QString project = url.path().section(QLatin1Char('/'), -1);
  bool numeric = false;
  project.toLongLong(&numeric);
  if (!isAllowedServiceUrl(url) || url.userName().isEmpty() || !numeric) {
    // The empty URL is invalid, which sendPending takes as nothing to send to.
    return {};
  }
  if (publicKey) *publicKey = url.userName();
  // Built anew from its parts so that the key does not travel in the address; post sends it in a
  // header. A missing port is -1, which setPort takes as none.
  QUrl store;
  store.setScheme(url.scheme());
  store.setHost(url.host());
  store.setPort(url.port());
  store.setPath(QStringLiteral("/api/%1/store/").arg(project));
  return store;
}

}  // namespace qd
