// LumoManager: the crash reporting of the application. Configured once at start, it gives the
// user an anonymous id, writes the system information into the log, finds out whether the
// last run crashed (and offers that crash once the event loop runs), turns log lines into
// breadcrumbs and error events, and lets nothing leave the machine without the user's consent.
// It also makes the metadata of support requests and the issue-tracker links.
//
// One instance per process (shared()); tests make their own over a folder of their choice.
// The consent question is asked on the main thread, whichever thread the event comes from.

#ifndef QUILLDESK_APP_CRASH_LUMO_MANAGER_H_
#define QUILLDESK_APP_CRASH_LUMO_MANAGER_H_

#include "app/crash/crash_reporter.h"
#include "platform/kit/value.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace qd {

class LumoAppDelegate;

enum class ConsentAnswer { Send, SendWithComment, Cancel };

class LumoManager {
 public:
  // Asked on the main thread: the alert's message and whether "Send with Comment" is offered.
  using ConsentProvider = std::function<ConsentAnswer(const QString& message, bool offersComment)>;

  // The process's manager, keeping its records in the application's data folder.
  static LumoManager& shared();
  // A manager keeping its run records and pending events below dataFolder.
  explicit LumoManager(const QString& dataFolder);
  // Waits for the events in flight and takes the log handler away.
  ~LumoManager();
  LumoManager(const LumoManager&) = delete;
  LumoManager& operator=(const LumoManager&) = delete;

  // The start of crash reporting, once per process; see the .cpp for the steps.
  void configureWithCrashReporterDSN(const QString& dsn, const QString& projectURLString, const ValueObject& tags);
  // The clean end of the run: the run record goes, so the next start sees no crash.
  void markCleanExit();

  // The consent alert; any thread (the alert itself runs on the main thread). True to send.
  bool askUserConsentWithMessage(const QString& text);
  // Where "Send with Comment" leads and which hooks give the settings; not owned.
  void setAppDelegate(LumoAppDelegate* delegate) { delegate_ = delegate; }
  // Replaces the alert, for tests and for callers that ask in their own way.
  void setConsentProvider(ConsentProvider provider) { consentProvider_ = std::move(provider); }

  // The support request's metadata added to info.
  ValueObject enrichMurmoInfo(ValueObject info) const;
  QUrl urlBugReport() const;
  QUrl urlFeatureRequest() const;

  QString userID() const;
  bool didCrashLastTime() const { return didCrashLastTime_; }
  QString projectURLString() const { return projectURLString_; }
  QString githubName() const;
  void setGithubName(const QString& name);
  CrashReporter& reporter() { return reporter_; }
  // Blocks until the captured events are decided and sent; on the main thread it keeps
  // answering the consent questions meanwhile.
  void flush();

  static QString environmentID();
  static QString releaseID();
  static QString systemMachine();
  static int systemPhysicalMemoryInGB();
  // Builds whose version holds a "b" ("1.2b3").
  static bool isBetaBuild();

 private:
  bool beforeSend(Value& event);
  void logSystemInformation();
  QString runFolder() const;

  QString dataFolder_;
  CrashReporter reporter_;
  QString projectURLString_;
  bool didCrashLastTime_ = false;
  bool configured_ = false;
  int logHandlerId_ = -1;
  LumoAppDelegate* delegate_ = nullptr;
  ConsentProvider consentProvider_;
  // Texts made on the main thread at configuration, read by the before-send step.
  QString crashedTextTemplate_;
  QString errorText_;
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qd

#endif  // QUILLDESK_APP_CRASH_LUMO_MANAGER_H_
