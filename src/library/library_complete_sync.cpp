// A command without window waits for the sync of the library it opened: until then the store
// may lack what other devices wrote, and the library's currency and settings are not set.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "foundation/logger.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/user_defaults.h"
#include "sync/sync_data_observer.h"

namespace qd {
namespace {

constexpr std::chrono::milliseconds kRetryInterval{2000};
// The sync thread says nothing when a round completes: looked at this often, so that a command
// goes on a few milliseconds after it rather than up to a twentieth of a second later.
constexpr std::chrono::milliseconds kCheckInterval{5};
constexpr int64_t kDefaultCommandBoundSeconds = 120;

}  // namespace

std::optional<QString> VXLedraLibrary::waitForCompleteSync(std::chrono::milliseconds bound) {
  SyncDataObserverCRDT* engine = syncEngineOf(sync_.get());
  if (!engine) {
    finishLoading();
    return std::nullopt;
  }
  const QDeadlineTimer deadline(bound);
  QDeadlineTimer retry(kRetryInterval);
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, &QEventLoop::quit);
  check.start(kCheckInterval);
  while (!(loaded_ && engine->completeRounds() > 0)) {
    if (deadline.hasExpired()) {
      const QStringList warnings = syncWarnings();
      LumoLogger::log().warn(logPrefix() + QStringLiteral(" no complete sync run in time"));
      return QStringLiteral("The library's sync did not finish within %1 seconds%2")
          .arg(bound.count() / 1000)
          .arg(warnings.isEmpty() ? QString() : QStringLiteral(" (") + warnings.join(QStringLiteral("; ")) + ')');
    }
    if (retry.hasExpired()) {
      engine->triggerSync();
      retry.setRemainingTime(kRetryInterval);
    }
    loop.exec();
  }
  return std::nullopt;
}

std::chrono::milliseconds VXLedraLibrary::commandSyncBound() {
  const int64_t seconds = UserDefaults::standard().intValue(QStringLiteral("SyncWaitTimeout"), kDefaultCommandBoundSeconds);
  return std::chrono::seconds(seconds > 0 ? seconds : kDefaultCommandBoundSeconds);
}

QStringList VXLedraLibrary::syncWarnings() const {
  QStringList warnings;
  SyncDataObserverCRDT* engine = syncEngineOf(sync_.get());
  if (!engine) return warnings;
  for (const QString& file : engine->syncWaitsFor()) warnings << QStringLiteral("sync waits for ") + file;
  if (const size_t unwritten = engine->changeLog().pendingCount())
    warnings << QStringLiteral("%1 changes wait to be written to the package").arg(unwritten);
  return warnings;
}

}  // namespace qd
