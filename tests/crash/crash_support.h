// What the crash tests share: children of this program, a delegate with test values and a
// manager whose consent answers come from the test.

#ifndef QUILLDESK_TESTS_CRASH_CRASH_SUPPORT_H_
#define QUILLDESK_TESTS_CRASH_CRASH_SUPPORT_H_

#include "app/crash/lumo_app_delegate.h"
#include "app/crash/lumo_manager.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <sys/types.h>

namespace qd::testing {

// Starts program with arguments; its pid.
pid_t spawnProgram(const QString& program, const QStringList& arguments);
// Waits for the child's end; its wait status.
int waitForChild(pid_t pid);
// The contents of the logger's current log file.
QString currentLogText();

class TestAppDelegate : public LumoAppDelegate {
 public:
  using LumoAppDelegate::LumoAppDelegate;
  QString crashReporterDSN() const override { return dsn; }
  QString crashReporterURL() const override { return QString(); }
  QString githubProjectName() const override { return QStringLiteral("quilldesk/quilldesk"); }
  QString murmoProductName() const override { return QStringLiteral("Quilldesk"); }
  QString murmoFormIdentifier() const override { return QStringLiteral("abcdefghijklmnopqrstuvwxyz"); }
  bool offersSupportForm() const override { return hasSupportForm; }
  QString dsn;
  bool hasSupportForm = true;
};

// A manager over a folder of the test, answering consent questions with `answer` and
// keeping what it was asked.
struct ConsentRecorder {
  ConsentAnswer answer = ConsentAnswer::Send;
  QStringList asked;
  std::vector<bool> offeredComment;
  std::unique_ptr<LumoManager> makeManager(const QString& folder);
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_CRASH_CRASH_SUPPORT_H_
