// LumoAppDelegate: the base of the application delegate. It starts crash reporting with the
// values its hooks give, shows the support form and offers the log files. The application
// overrides the hooks; the base versions of those without a sensible default throw, so a
// delegate that forgot one fails loudly at start instead of reporting to nowhere.
// Main thread only.

#ifndef QUILLDESK_APP_CRASH_LUMO_APP_DELEGATE_H_
#define QUILLDESK_APP_CRASH_LUMO_APP_DELEGATE_H_

#include "app/crash/support_form.h"
#include "platform/kit/value.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QMenu;
class QWidget;

namespace qd {

class LumoManager;


class LumoAppDelegate : public QObject {
  Q_OBJECT

 public:
  explicit LumoAppDelegate(LumoManager& manager, QObject* parent = nullptr);
  ~LumoAppDelegate() override;

  // Configures the manager with crashReporterDSN, crashReporterURL and crashReporterTags.
  // Called once, right after construction (hooks are virtual, so not from the constructor).
  void configureCrashReporting();

  virtual QString crashReporterDSN() const;
  virtual QString crashReporterURL() const;
  virtual ValueObject crashReporterTags() const { return {}; }
  virtual QString githubProjectName() const;
  virtual QString murmoProductName() const;
  virtual QString murmoFormIdentifier() const;
  virtual std::optional<QString> murmoModifySubject(const QString& subject) const { return std::nullopt; }
  virtual void murmoModifyInfo(ValueObject& info) const {}
  virtual void murmoModifyMenu(QMenu* menu) {}
  // Whether the delegate answers the support-form commands (the consent alert then offers
  // "Send with Comment").
  virtual bool offersSupportForm() const { return true; }

  // Read by the next support form, then cleared: "subjectTypes", "threadId", "body",
  // "attachLogs", "attachPrefs".
  ValueObject supportContext;

  SupportForm* showSupportForm(QWidget* sender);
  SupportForm* doShowSupportForm(QWidget* sender) { return showSupportForm(sender); }
  SupportForm* doShowSupportFormAfterCrash(QWidget* sender);
  // Links of the application's schemes: only the host "support" acts.
  void handleSupportURL(const QUrl& url);
  void attachPreferences();
  void attachConsoleLog();
  // The form shown last, while it exists.
  SupportForm* supportForm() const { return form_; }

  void doOpenBugReport();
  void doOpenFeatureRequest();
  void doOpenLogFile();
  void doOpenLogFiles();
  void doOpenLogFilesFolder();

 protected:
  LumoManager& manager() const { return manager_; }

 private:
  void didSendMessage();

  LumoManager& manager_;
  QPointer<SupportForm> form_;
};

}  // namespace qd

#endif  // QUILLDESK_APP_CRASH_LUMO_APP_DELEGATE_H_
