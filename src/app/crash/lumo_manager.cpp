/*
 * Sets up crash reporting at start and decides which events may leave the machine. Configuration
 * prepares texts and identity, starts the reporter, gathers the crashes of earlier runs, begins
 * recording this one and connects the log. Later the reporter calls beforeSend on its own queue,
 * which drops texts already seen and asks for consent on the main thread. Because that queue can
 * wait for the main thread, flush must keep the main thread serving while it waits for the queue.
 */
#include "app/crash/lumo_manager.h"

#include "app/crash/crash_record.h"
#include "app/crash/lumo_app_delegate.h"
#include "app/crash/lumo_application.h"
#include "app/crash/lumo_crash_log_handler.h"
#include "foundation/app_info.h"
#include "foundation/logger.h"
#include "platform/kit/log.h"
#include "platform/kit/lumo_queue.h"
#include "platform/kit/serial_queue.h"
#include "platform/kit/short_id.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <sys/utsname.h>
#include <syslog.h>
#include <unistd.h>

namespace qd {

namespace {

const QString kAppUserIdKey = QStringLiteral("AppUserID");
const QString kFirstLaunchKey = QStringLiteral("AppFirstLaunch");
// Beta builds send without asking each time; they ask once and keep the answer here.
const QString kBetaConsentKey = QStringLiteral("CrashReportsBetaConsent");
const QString kOrganizationUrlKey = QStringLiteral("CrashReporterOrganizationURL");
const QString kIssueTrackerBaseKey = QStringLiteral("IssueTrackerBaseURL");
constexpr int kConsentMessageLength = 255;

void writeSystemLog(const QString& text) {
  static std::once_flag opened;
  // openlog keeps the pointer to the name it is given, so the name must be a literal that lives as
  // long as the process.
  std::call_once(opened, [] { openlog("quilldesk", LOG_PID, LOG_USER); });
  // The text is passed as an argument, not as the format, so percent signs in it are printed as
  // they are.
  syslog(LOG_INFO, "%s", text.toUtf8().constData());
}

ConsentAnswer askWithAlert(const QString& message, bool offersComment) {
  QMessageBox alert(QMessageBox::Critical, QString(), message);
  alert.setInformativeText(localize(QStringLiteral(
      "By sending these error details, we will be enabled to fix the issue with the next release.\n\nThank "
      "you very much for your support.")));
  QPushButton* send = alert.addButton(localize(QStringLiteral("Send")), QMessageBox::AcceptRole);
  QPushButton* comment =
      offersComment ? alert.addButton(localize(QStringLiteral("Send with Comment")), QMessageBox::AcceptRole)
                    : nullptr;
  QPushButton* cancel = alert.addButton(localize(QStringLiteral("Cancel")), QMessageBox::RejectRole);
  alert.setDefaultButton(send);
  // Escape and closing the window count as Cancel, so consent takes a click or the default button.
  alert.setEscapeButton(cancel);
  alert.exec();
  if (alert.clickedButton() == send) return ConsentAnswer::Send;
  // comment is null when the button was not offered; the check keeps that null from matching a
  // missing clicked button.
  if (comment && alert.clickedButton() == comment) return ConsentAnswer::SendWithComment;
  return ConsentAnswer::Cancel;
}

QUrl issueUrl(const QString& githubName, const QString& labels, const QString& bodyTemplate) {
  QUrl url(UserDefaults::standard().stringValue(kIssueTrackerBaseKey, QStringLiteral("https://github.com")));
  url.setPath(url.path() + QStringLiteral("/%1/issues/new").arg(githubName));
  // Encoded before it enters the query: the "+" in the release id, a "&" or a line break would
  // otherwise change its meaning.
  const QByteArray body = QUrl::toPercentEncoding(bodyTemplate.arg(LumoManager::releaseID(), LumoManager::shared().userID()));
  // Commas stay readable, as in "linux,bug_report". Both values go in with one arg call, so
  // sequences such as "%20" in the encoded text are not mistaken for places to fill.
  url.setQuery(QStringLiteral("labels=%1&body=%2")
                   .arg(QString::fromUtf8(QUrl::toPercentEncoding(labels, ",")), QString::fromUtf8(body)),
               QUrl::StrictMode);
  return url;
}

}  // namespace

// What the before-send step shares across threads.
struct LumoManager::State {
  // Guards both fields below: the reporter's queue adds to seenProblems, while configuration
  // clears it from another thread.
  std::mutex mutex;
  std::set<QString> seenProblems;
  QString githubName;
};

LumoManager& LumoManager::shared() {
  // Made on first use and never deleted, so its destructor does not run at exit; events still
  // queued then need an explicit flush. The folder depends on the application's registered names,
  // which must be set before the first call.
  static LumoManager* const manager = new LumoManager(
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/crash-reports"));
  return *manager;
}

LumoManager::LumoManager(const QString& dataFolder)
    : dataFolder_(dataFolder), state_(std::make_shared<State>()) {}

LumoManager::~LumoManager() {
  // The handler goes first because it holds a pointer to the reporter. The flush then lets queued
  // events pass beforeSend while the members it reads still exist.
  if (logHandlerId_ >= 0) LumoLog::shared().removeHandler(logHandlerId_);
  flush();
}

QString LumoManager::runFolder() const { return dataFolder_ + QStringLiteral("/runs"); }

void LumoManager::configureWithCrashReporterDSN(const QString& dsn, const QString& projectURLString,
                                                const ValueObject& tags) {
  const LumoLogger& log = LumoLogger::log();
  try {
    UserDefaults& defaults = UserDefaults::standard();
    // Written once; later launches find the string and leave the date alone.
    if (!defaults.value(kFirstLaunchKey).isString()) {
      defaults.setValue(kFirstLaunchKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    }
    projectURLString_ = projectURLString;
    {
      // A new configuration starts with no seen texts, so a problem dropped as a duplicate before
      // can be asked about again.
      const std::lock_guard lock(state_->mutex);
      state_->seenProblems.clear();
    }
    if (!projectURLString.startsWith(defaults.stringValue(kOrganizationUrlKey))) {
      softAssertFailed("projectURLString begins with the organisation address", QString());
    }
    // Made here, on the main thread: the before-send step runs elsewhere.
    crashedTextTemplate_ = localize(QStringLiteral("%1 crashed in the previous run")).arg(appName());
    errorText_ = localize(QStringLiteral("An error occured"));

    writeSystemLog(QStringLiteral("%1 app started: releaseName=%2 userID=%3").arg(appName(), releaseID(), userID()));
    logSystemInformation();
    if (appName() == QLatin1String("App")) softAssertFailed("the application registered its name", QString());
    if (QCoreApplication::applicationVersion().isEmpty()) {
      softAssertFailed("the application registered its version", QString());
    }

    CrashReporterOptions options;
    options.dsn = dsn;
    options.release = releaseID();
    options.environment = environmentID();
    options.sessionTracking = isBetaBuild();
    options.pendingFolder = dataFolder_ + QStringLiteral("/pending");
    // Held weakly, so the reporter's callback does not keep the state alive; once the state is
    // gone the callback answers false and the event is dropped.
    std::weak_ptr<State> weakState = state_;
    options.beforeSend = [this, weakState](Value& event) { return !weakState.expired() && beforeSend(event); };
    reporter_.start(std::move(options));
    reporter_.setUser(userID());

    // Earlier runs are gathered before install sets up this run's record in the same folder, so
    // that the present run is not counted among them.
    const std::vector<PastRun> pastRuns = CrashRecord::collectPastRuns(runFolder());
    didCrashLastTime_ = !pastRuns.empty();
    reporter_.setCrashedLastRun(didCrashLastTime_);
    if (didCrashLastTime_) log.info(QStringLiteral("Did crash last time"));
    QString recordError;
    // A failure here is not fatal: exceptions and error lines still reach the reporter, just not a
    // crash of this run.
    if (!CrashRecord::install(runFolder(), releaseID(), &recordError)) {
      log.warn(QStringLiteral("Crashes of this run cannot be recorded: ") + recordError);
    }
    // Offered once the event loop runs, so the question never comes before the window.
    for (const PastRun& run : pastRuns) {
      QTimer::singleShot(0, QCoreApplication::instance(), [this, run] { reporter_.captureCrash(run); });
    }

    // Added at most once even if configuration is repeated, since a second handler would double
    // each breadcrumb. Lines logged before this point do not become breadcrumbs.
    if (logHandlerId_ < 0) logHandlerId_ = LumoLog::shared().addHandler(LumoCrashLogHandler(reporter_));
    if (!tags.empty()) reporter_.setTags(tags);
    if (!qobject_cast<LumoApplication*>(QCoreApplication::instance())) {
      log.error(QStringLiteral("Replace NSApplication in Info.plist by LumoApplication"));
    }
    configured_ = true;
    log.info(QStringLiteral("Crash reporting configured"));
  } catch (const std::exception& exception) {
    // An exception from any step above ends the configuration there, and configured_ is not set by
    // this call.
    LumoLog::shared().logFatal(QString::fromUtf8(exception.what()), __FILE__, __func__, __LINE__, std::nullopt);
  }
}

void LumoManager::markCleanExit() { CrashRecord::markCleanExit(); }

void LumoManager::logSystemInformation() {
  const LumoLogger& log = LumoLogger::log();
  log.info(QStringLiteral("%1 app started").arg(appName()));
  log.info(QStringLiteral("  Release:   %1").arg(releaseID()));
  log.info(QStringLiteral("  ID:        %1").arg(userID()));
  log.info(QStringLiteral("  Machine:   %1").arg(systemMachine()));
  log.info(QStringLiteral("  OS:        %1 (kernel %2)").arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion()));
  // Widened to 64 bits before multiplying, as the byte count would overflow a 32-bit long.
  const qint64 bytes = static_cast<qint64>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE);
  log.info(QStringLiteral("  Memory:    %1").arg(QLocale().formattedDataSize(bytes)));
  log.info(QStringLiteral("  CPUs:      %1").arg(QThread::idealThreadCount()));
}

bool LumoManager::beforeSend(Value& event) {
  const LumoLogger& log = LumoLogger::log();
  const QString eventId = event[QStringLiteral("event_id")].toString();
  // The event itself holds log lines that may name documents: the log gets its id only.
  log.info(QStringLiteral("Should send? Event = %1 (%2)").arg(eventId, event[QStringLiteral("level")].toString()));
  QString text = event[QStringLiteral("message")].toString();
  // Past crashes come without a message. They get the crash text if the last run crashed and the
  // event has a "crash" entry; other empty events get the general one. The text is stored in the
  // event and also serves as the key for duplicates.
  if (text.isEmpty()) {
    text = reporter_.crashedLastRun() && event.contains(QStringLiteral("crash")) ? crashedTextTemplate_ : errorText_;
    event.insert(QStringLiteral("message"), text);
  }
  writeSystemLog(text);
  {
    // Insertion tests and marks in one step. The text is marked before the user answers, so a
    // refused problem is not asked about again. Two past crashes share one text: the first leads
    // to a question, the second is dropped. The lock ends before the question, because the main
    // thread may need it meanwhile.
    const std::lock_guard lock(state_->mutex);
    if (!state_->seenProblems.insert(text).second) {
      log.info(QStringLiteral("Do not send, already seen"));
      return false;
    }
  }
  if (!askUserConsentWithMessage(text)) {
    log.info(QStringLiteral("Will NOT send bug report with eventId=%1").arg(eventId));
    return false;
  }
  log.info(QStringLiteral("Will send bug report with eventId=%1").arg(eventId));
  return true;
}

bool LumoManager::askUserConsentWithMessage(const QString& text) {
  UserDefaults& defaults = UserDefaults::standard();
  const bool beta = isBetaBuild();
  // contains tells "not asked yet" from a stored no; either stored answer settles the matter
  // without a question.
  if (beta && defaults.contains(kBetaConsentKey)) return defaults.boolValue(kBetaConsentKey);
  ConsentAnswer answer = ConsentAnswer::Cancel;
  auto ask = [&] {
    const bool offersComment = delegate_ && delegate_->offersSupportForm();
    // Shortens only what the alert shows, to 255 characters; the event keeps its full message.
    const QString message = text.left(kConsentMessageLength);
    answer = consentProvider_ ? consentProvider_(message, offersComment) : askWithAlert(message, offersComment);
    if (answer == ConsentAnswer::SendWithComment && delegate_) {
      // Posted instead of called, so the answer gets back to the waiting queue without waiting for
      // the form.
      QTimer::singleShot(0, QCoreApplication::instance(), [delegate = delegate_] {
        delegate->doShowSupportFormAfterCrash(nullptr);
      });
    }
  };
  // On the main thread the question is asked directly, since waiting there for itself would never
  // end. Otherwise the call returns only after ask has finished, which keeps its references to
  // local variables valid.
  if (LumoQueue::isMain()) {
    ask();
  } else {
    runOnMainAndWait(ask);
  }
  // Both send buttons count as consent, so a beta build also remembers "Send with Comment" as a
  // yes.
  const bool send = answer != ConsentAnswer::Cancel;
  if (beta) defaults.setValue(kBetaConsentKey, send);
  return send;
}

ValueObject LumoManager::enrichMurmoInfo(ValueObject info) const {
  try {
    if (!projectURLString_.isEmpty()) {
      // The project address must already contain a query, because "&" is appended to it. "%3A" is
      // an encoded colon and survives, as the two arguments fill only the two lowest places: id
      // ab12 ends in "user%3Aid%3Aab12".
      info[QStringLiteral("App Crash Reporter User URL")] =
          QStringLiteral("%1&query=user%3Aid%3A%2").arg(projectURLString_, userID());
    }
    info[QStringLiteral("App User UID")] = userID();
    info[QStringLiteral("Hardware Memory")] = QStringLiteral("%1 GB").arg(systemPhysicalMemoryInGB());
    // The list of running programs is left out: it tells more about the user than a
    // support request needs.
  } catch (const std::exception& exception) {
    LumoLogger::log().warn(QString::fromUtf8(exception.what()));
  }
  return info;
}

QUrl LumoManager::urlBugReport() const {
  return issueUrl(githubName(), environmentID() + QStringLiteral(",bug_report"),
                  QStringLiteral("Please describe how the error can be reproduced:\n\n\nApp Version Info:\n%1 %2"));
}

QUrl LumoManager::urlFeatureRequest() const {
  return issueUrl(githubName(), environmentID() + QStringLiteral(",feature_request"),
                  QStringLiteral("Please explain your idea to make the app better:\n\n\nApp Version Info:\n%1 %2"));
}

QString LumoManager::userID() const {
  UserDefaults& defaults = UserDefaults::standard();
  QString id = defaults.stringValue(kAppUserIdKey);
  // Created on first need and stored, so later runs report under the same id.
  if (id.isEmpty()) {
    id = uidShort();
    defaults.setValue(kAppUserIdKey, id);
  }
  return id;
}

QString LumoManager::githubName() const {
  const std::lock_guard lock(state_->mutex);
  return state_->githubName;
}

void LumoManager::setGithubName(const QString& name) {
  const std::lock_guard lock(state_->mutex);
  state_->githubName = name;
}

void LumoManager::flush() {
  // Off the main thread a plain wait will do, because the main thread stays free to answer
  // questions.
  if (!LumoQueue::isMain()) {
    reporter_.flush();
    return;
  }
  // The reporter's queue may wait for a consent question on this thread.
  auto done = std::make_shared<std::atomic<bool>>(false);
  // A helper thread does the blocking wait while this one serves the calls queued for it. Waiting
  // here directly could deadlock, with the queue waiting for an answer and this thread for the
  // queue.
  std::thread waiter([this, done] {
    reporter_.flush();
    done->store(true);
  });
  waitOnMainServing([done] { return done->load(); });
  // Returns almost at once, but is required: destroying a thread that was not joined ends the
  // program.
  waiter.join();
}

QString LumoManager::environmentID() { return QStringLiteral("linux"); }

QString LumoManager::releaseID() {
  // Version 2.1 with build 345 ends in "@2.1+345". The build macro must expand to a string
  // literal.
  return QStringLiteral("org.quilldesk.Quilldesk@%1+%2").arg(appVersion(), QStringLiteral(QUILLDESK_BUILD_NUMBER));
}

QString LumoManager::systemMachine() {
  utsname name{};
  if (uname(&name) != 0) {
    LumoLogger::log().error(QStringLiteral("System Info Error: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    return QString();
  }
  return QString::fromLocal8Bit(name.machine);
}

int LumoManager::systemPhysicalMemoryInGB() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf answers -1 for a value it cannot give, so such results are caught before they are
  // multiplied.
  if (pages <= 0 || pageSize <= 0) {
    LumoLogger::log().error(QStringLiteral("System Info Error: the memory size is unknown"));
    return -1;
  }
  // Counted in units of 2^30 bytes and cut down, not rounded: 4,030,000 pages of 4096 bytes are
  // about 15.4 and give 15.
  return static_cast<int>(static_cast<long double>(pages) * pageSize / 1073741824.0L);
}

// A "b" anywhere in the version decides: "2.1b3" is a beta, "2.1" is not. This controls the
// remembered consent, session tracking and the automatic log attachment.
bool LumoManager::isBetaBuild() { return appVersion().contains(QLatin1Char('b')); }

}  // namespace qd
