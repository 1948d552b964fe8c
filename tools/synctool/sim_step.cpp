/*
 * Runs one edit or sync step of a device and can end the process with SIGKILL in the middle of it,
 * through a handler or observer set beforehand or by a direct call between two operations. For a
 * step in a child process, runStepInChild passes the request as arguments and simulateStepCommand
 * reads them by position, so both lists must change together.
 */
#include "sim_step.h"

#include "model/base_schema.h"
#include "platform/kit/dates.h"
#include "platform/kit/log.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSemaphore>
#include <QTimeZone>

#include <csignal>

namespace qd::synctool {
namespace {

[[noreturn]] void killNow() {
  // SIGKILL runs no destructors, so nothing is flushed or closed on the way out. raise is not
  // declared as never returning; abort keeps that promise.
  std::raise(SIGKILL);
  std::abort();
}

}  // namespace

void editStep(SimDevice& device, SimRandom& random, KillPoint kill) {
  const int edits = 1 + static_cast<int>(random() % 3);
  for (int i = 0; i < edits; ++i) makeRandomEdit(device, random);
  if (kill == KillPoint::AfterFile)
    device.observer().changeLog().setWrittenHandler([](int64_t, const QByteArray&) { killNow(); });
  device.report();
  if (kill == KillPoint::BeforeStoreSave) killNow();
  // Nothing releases this, so the kill after the save must follow: the queue stays blocked until
  // the process ends.
  QSemaphore never;
  // Held, the write queue leaves the status unwritten after the store saved.
  if (kill == KillPoint::AfterStoreSave) device.observer().queue().async([&never] { never.acquire(); });
  device.save();
  if (kill == KillPoint::AfterStoreSave) killNow();
}

int64_t syncStep(SimDevice& device, KillPoint kill) {
  int observer = 0;
  // If the run saves nothing, the observer is not called and the step returns normally.
  if (kill == KillPoint::AfterSyncSave)
    observer = device.moc().addSaveObserver([](const SaveNotification&) { killNow(); });
  const int64_t applied = device.sync();
  if (observer) device.moc().removeObserver(observer);
  return applied;
}

bool runStepInChild(const StepRequest& request) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setStandardOutputFile(QProcess::nullDevice());
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("simulate-step"), request.deviceFolder, request.packageFolder,
               QString::number(request.seed), QString::number(request.now),
               QString::number(static_cast<int>(request.kill))});
  if (!child.waitForStarted()) return false;
  // Waits without a time limit. The exit status is not looked at, since a killed child is the
  // expected end.
  child.waitForFinished(-1);
  return true;
}

int simulateStepCommand(const QStringList& args) {
  if (args.size() != 5) return 2;
  const StepRequest request{args[0], args[1], args[2].toULongLong(), args[3].toLongLong(),
                            static_cast<KillPoint>(args[4].toInt())};
  registerSchemaClasses();
  LumoLog::shared().setStderrLevel(1);
  Clock::setNowForTesting(QDateTime::fromSecsSinceEpoch(request.now, QTimeZone::utc()));
  SimDevice device(request.deviceFolder, QUrl::fromLocalFile(request.packageFolder + QLatin1Char('/')));
  // A device whose local storage is gone is rebuilt by its parent, never here.
  device.open([] { return QStringLiteral("unexpected0fresh0storage00"); });
  SimRandom random(request.seed);
  // The kill point alone selects the kind of step: AfterSyncSave means a sync, any other value
  // edits.
  if (request.kill == KillPoint::AfterSyncSave)
    syncStep(device, request.kill);
  else
    editStep(device, random, request.kill);
  device.close();
  return 0;
}

}  // namespace qd::synctool
