/*
 * Ties the application to the crash manager and builds the support form. Registration comes first
 * and is undone in the destructor. The form takes its starting contents from supportContext: the
 * after-crash and link handlers fill that map and then call showSupportForm, which reads it and
 * empties it at the end. Attachments go to whichever form is open at that moment, and the
 * remaining commands hand issue addresses or log files to the desktop.
 */
#include "app/crash/lumo_app_delegate.h"

#include "app/crash/lumo_manager.h"
#include "app/crash/support_form.h"
#include "foundation/app_info.h"
#include "foundation/logger.h"
#include "library/property_list.h"
#include "platform/kit/log.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QUrlQuery>

#include <stdexcept>

namespace qd {

namespace {

const QString kFeedbackHostKey = QStringLiteral("SupportFeedbackHost");
const QString kSupportRequest = QStringLiteral("Support Request");
const QString kSubjectProblem = QStringLiteral("Problem");

void openUrl(const QUrl& url) {
  if (!QDesktopServices::openUrl(url)) LumoLogger::log().warn(QStringLiteral("Cannot open ") + url.toString());
}

// The file manager shows the file selected; without one that answers, its folder opens.
void revealFile(const QString& path) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems expects a list of URIs and a startup id; the empty string means there is none.
  call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
  // Blocks for three seconds at most. A timeout or a missing file manager yields an error message
  // instead of a reply, which leads to the folder.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
  if (reply.type() != QDBusMessage::ReplyMessage) openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace

LumoAppDelegate::LumoAppDelegate(LumoManager& manager, QObject* parent) : QObject(parent), manager_(manager) {}

LumoAppDelegate::~LumoAppDelegate() {
  // The manager is told first, so it stops asking this object for the form before the form goes.
  // form_ is null if the form was closed earlier, and deleting null does nothing.
  manager_.setAppDelegate(nullptr);
  delete form_.data();
}

void LumoAppDelegate::configureCrashReporting() {
  // Registered before configuring, so that a consent question can find the delegate and offer the
  // comment button. A hook that throws does so while the arguments are evaluated, outside the
  // manager's own try block, and the exception reaches the caller.
  manager_.setAppDelegate(this);
  manager_.configureWithCrashReporterDSN(crashReporterDSN(), crashReporterURL(), crashReporterTags());
}

QString LumoAppDelegate::crashReporterDSN() const { throw std::runtime_error("crashReporterDSN missing"); }
QString LumoAppDelegate::crashReporterURL() const { throw std::runtime_error("crashReporterURL missing"); }
QString LumoAppDelegate::githubProjectName() const { throw std::runtime_error("githubProjectName missing"); }
QString LumoAppDelegate::murmoProductName() const { throw std::runtime_error("murmoProductName missing"); }
QString LumoAppDelegate::murmoFormIdentifier() const { throw std::runtime_error("murmoFormIdentifier missing"); }

SupportForm* LumoAppDelegate::showSupportForm(QWidget* sender) {
  // An open form is refilled rather than doubled, and its signal is connected just once. Closing
  // deletes the form, which sets the QPointer to null, so the next call makes a new one.
  if (!form_) {
    form_ = new SupportForm(sender ? sender->window() : nullptr);
    form_->setAttribute(Qt::WA_DeleteOnClose);
    connect(form_, &SupportForm::sent, this, &LumoAppDelegate::didSendMessage);
  }
  form_->setProductName(murmoProductName());
  form_->setFormIdentifier(murmoFormIdentifier());
  form_->setSupportedLanguages({QStringLiteral("en"), QStringLiteral("de")});

  const Value context(supportContext);
  QStringList subjectTypes;
  for (const Value& type : context[QStringLiteral("subjectTypes")].toArray()) subjectTypes.append(type.toString());
  form_->setSubjectTypes(subjectTypes.isEmpty() ? QStringList{kSupportRequest} : subjectTypes);
  form_->setThreadId(context[QStringLiteral("threadId")].toString());
  form_->setBody(context[QStringLiteral("body")].toString());
  // The presence of a key decides here, not its value. Beta builds attach the logs even without
  // the key.
  if (context.contains(QStringLiteral("attachLogs")) || LumoManager::isBetaBuild()) attachConsoleLog();
  if (context.contains(QStringLiteral("attachPrefs"))) attachPreferences();

  auto* menu = new QMenu;
  menu->addAction(localize(QStringLiteral("Attach Preferences")), this, &LumoAppDelegate::attachPreferences);
  menu->addAction(localize(QStringLiteral("Attach Log Files")), this, &LumoAppDelegate::attachConsoleLog);
  // The hook runs once the two standard actions are in place, so it can add to them, reorder them
  // or take them out.
  murmoModifyMenu(menu);
  form_->setMenu(menu);

  ValueObject info = manager_.enrichMurmoInfo({});
  // Runs after the manager's entries are made, so the application can overwrite or remove them
  // before they become metadata.
  murmoModifyInfo(info);
  form_->setMetadata(info);
  form_->setSubjectModifier([this](const QString& subject) {
    const std::optional<QString> extra = murmoModifySubject(subject);
    // With the subject "Problem", the extra "Pro" and version 2.1 this gives "Problem — Pro
    // Version 2.1". All three places are filled in one pass, so a "%2" typed into the subject
    // stays as it is.
    return extra ? QStringLiteral("%1 — %2 Version %3").arg(subject, *extra, appVersion()) : subject;
  });
  form_->setApiHost(UserDefaults::standard().stringValue(kFeedbackHostKey));
  form_->show();
  form_->raise();
  form_->activateWindow();
  // The context serves one form; if it stayed, a later plain request would inherit the crash text
  // or the thread.
  supportContext.clear();
  return form_;
}

SupportForm* LumoAppDelegate::doShowSupportFormAfterCrash(QWidget* sender) {
  supportContext = {{QStringLiteral("body"), localize(QStringLiteral("I did the following before the error occurred:\n\n"))},
                    {QStringLiteral("subjectTypes"), Value(ValueArray{Value(kSubjectProblem)})},
                    {QStringLiteral("attachLogs"), true}};
  return showSupportForm(sender);
}

void LumoAppDelegate::handleSupportURL(const QUrl& url) {
  if (url.host() != QLatin1String("support")) return;
  const QUrlQuery query(url);
  // A link with threadId=42 continues that conversation, with logs and preferences attached.
  // Without the item the context is left as it was and an ordinary form opens.
  if (query.hasQueryItem(QStringLiteral("threadId"))) {
    supportContext = {{QStringLiteral("threadId"), query.queryItemValue(QStringLiteral("threadId"), QUrl::FullyDecoded)},
                      {QStringLiteral("body"), localize(QStringLiteral("Attached you will find the requested information."))},
                      {QStringLiteral("attachLogs"), true},
                      {QStringLiteral("attachPrefs"), true}};
  }
  showSupportForm(nullptr);
}

void LumoAppDelegate::attachPreferences() {
  if (!form_) return;
  form_->addAttachment({QStringLiteral("Preferences.plist"),
                        writePropertyList(Value(UserDefaults::standard().storedValues()))});
}

void LumoAppDelegate::attachConsoleLog() {
  if (!form_) return;
  const QString folder = LumoLog::shared().logFolder();
  LumoLogger::log().log(QStringLiteral("Get log files from %1").arg(folder), kLogDebug);
  const QDir dir(folder);
  // Files are attached whole and in name order. One that cannot be opened is skipped, so the
  // others still arrive.
  for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::ReadOnly)) form_->addAttachment({name, file.readAll()});
  }
}

void LumoAppDelegate::didSendMessage() {
  auto* box = new QMessageBox(QMessageBox::Information, murmoProductName(),
                              localize(QStringLiteral("Thank you for your message.")), QMessageBox::Ok);
  box->setInformativeText(localize(QStringLiteral("support.feedback")));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, unlike exec(), so the form's signal is not held up by the box; the box
  // deletes itself when closed.
  box->open();
}

void LumoAppDelegate::doOpenBugReport() {
  // The issue address is built from this name, so it has to be set before the address is
  // requested.
  manager_.setGithubName(githubProjectName());
  openUrl(manager_.urlBugReport());
}

void LumoAppDelegate::doOpenFeatureRequest() {
  manager_.setGithubName(githubProjectName());
  openUrl(manager_.urlFeatureRequest());
}

void LumoAppDelegate::doOpenLogFile() { openUrl(QUrl::fromLocalFile(LumoLog::shared().pathOfCurrentLogFile())); }

void LumoAppDelegate::doOpenLogFiles() {
  const QString previous = LumoLog::shared().pathOfPreviousLogFile();
  // There may be no previous file, for instance on a first run; the current one is opened in
  // either case.
  if (QFileInfo::exists(previous)) openUrl(QUrl::fromLocalFile(previous));
  doOpenLogFile();
}

void LumoAppDelegate::doOpenLogFilesFolder() { revealFile(LumoLog::shared().pathOfCurrentLogFile()); }

}  // namespace qd
