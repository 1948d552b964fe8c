// CocoaAppDelegate: the application's answers to the crash-reporting and support hooks. The
// service addresses and ids are user defaults, empty unless set: without a crash-service
// address events stay on this machine, and without a feedback host the support form says
// that it cannot send.

#ifndef QUILLDESK_APP_CRASH_COCOA_APP_DELEGATE_H_
#define QUILLDESK_APP_CRASH_COCOA_APP_DELEGATE_H_

#include "app/crash/lumo_app_delegate.h"

namespace qd {

class CocoaAppDelegate : public LumoAppDelegate {
  Q_OBJECT

 public:
  explicit CocoaAppDelegate(LumoManager& manager, QObject* parent = nullptr);

  QString crashReporterDSN() const override;
  QString crashReporterURL() const override;
  QString githubProjectName() const override;
  QString murmoProductName() const override;
  QString murmoFormIdentifier() const override;
};

}  // namespace qd

#endif  // QUILLDESK_APP_CRASH_COCOA_APP_DELEGATE_H_
