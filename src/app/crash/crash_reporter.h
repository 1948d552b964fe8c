// CrashReporter: our crash-report client. It keeps the last breadcrumbs, turns captured
// errors, exceptions and the crash of the last run into events, passes each through the
// application's before-send step, keeps the events it may send as one JSON file each in a
// pending folder and sends them to the crash service, one POST per event.
//
// The service is named by its DSN "https://<public key>@<host>/<project id>"; an event goes to
// "<scheme>://<host>/api/<project id>/store/" with the key in the "X-Crash-Auth" header. Only
// https leaves the machine (http is taken for loopback hosts alone). Without a DSN events stay
// on disk, unsent. At most 20 events of at most 1 MiB wait; the oldest go first.
//
// Capturing never blocks the caller: events are made on the caller's thread and handed to
// the reporter's own queue, where the before-send step (which may ask the user) and the
// sending run.

#ifndef QUILLDESK_APP_CRASH_CRASH_REPORTER_H_
#define QUILLDESK_APP_CRASH_CRASH_REPORTER_H_

#include "app/crash/crash_record.h"
#include "platform/kit/value.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace qd {

struct CrashReporterOptions {
  QString dsn;  // empty: events are kept, never sent
  QString release;
  QString environment;
  bool sessionTracking = false;
  QString pendingFolder;  // where events wait to be sent
  // Called on the reporter's queue for every event about to be kept for sending; it may
  // change the event and answers false to drop it.
  std::function<bool(Value& event)> beforeSend;
};

class CrashReporter {
 public:
  static constexpr int kMaxBreadcrumbs = 100;
  static constexpr int kMaxPendingEvents = 20;
  static constexpr qsizetype kMaxEventBytes = 1 << 20;

  CrashReporter();
  // Waits for the queued events to be decided and sent.
  ~CrashReporter();
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  // Starts the client: events that waited from earlier runs are sent now (on the queue).
  void start(CrashReporterOptions options);
  void setUser(const QString& id);
  void setTags(const ValueObject& tags);
  void setCrashedLastRun(bool crashed);
  bool crashedLastRun() const;

  // Any thread.
  void addBreadcrumb(const QString& level, const QString& category, const ValueObject& data);
  void captureEvent(const QString& level, const QString& message);
  void captureException(const QString& what);
  // The crash of an earlier run, from its record: an event without message, so the
  // before-send step names it.
  void captureCrash(const PastRun& run);

  // Blocks until every event captured so far has been decided and, where possible, sent.
  void flush();

  // The service's store address for a DSN; empty for a DSN that is not one.
  static QUrl storeUrlForDsn(const QString& dsn, QString* publicKey = nullptr);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace qd

#endif  // QUILLDESK_APP_CRASH_CRASH_REPORTER_H_
