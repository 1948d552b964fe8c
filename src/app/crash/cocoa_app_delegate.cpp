/*
 * Answers the base class's questions about crash reporting and support from the user defaults.
 * Nothing is cached here, so each call asks the defaults again.
 */
#include "app/crash/cocoa_app_delegate.h"

#include "platform/kit/user_defaults.h"

namespace qd {

CocoaAppDelegate::CocoaAppDelegate(LumoManager& manager, QObject* parent) : LumoAppDelegate(manager, parent) {}

QString CocoaAppDelegate::crashReporterDSN() const {
  return UserDefaults::standard().stringValue(QStringLiteral("CrashReporterDSN"));
}

QString CocoaAppDelegate::crashReporterURL() const {
  return UserDefaults::standard().stringValue(QStringLiteral("CrashReporterProjectURL"));
}

QString CocoaAppDelegate::githubProjectName() const {
  return UserDefaults::standard().stringValue(QStringLiteral("IssueTrackerProject"));
}

// Fixed in the code, unlike the other answers, so a user default cannot change it.
QString CocoaAppDelegate::murmoProductName() const { return QStringLiteral("Quilldesk"); }

QString CocoaAppDelegate::murmoFormIdentifier() const {
  return UserDefaults::standard().stringValue(QStringLiteral("SupportFormIdentifier"));
}

}  // namespace qd
