/*
 * Plays a random history of several devices from one seed and then checks that they agree. After
 * the package is created and the devices are open, each step moves the clock, draws a device and
 * lets it edit, sync, crash or start afresh, while a courier carries files if the devices have
 * separate package copies. Then the faults are lifted, the devices sync until a round applies
 * nothing, and stores, package copies, journals and assets are checked; the first mismatch ends
 * the run with status 1. The devices' edits, the faults and the courier draw from one generator.
 */
#include "simulation.h"

#include "foundation/json.h"
#include "foundation/uid.h"
#include "model/base_schema.h"
#include "model/settings_schema.h"
#include "package_courier.h"
#include "read_only_folder.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/dates.h"
#include "platform/kit/log.h"
#include "sim_step.h"
#include "sync/asset_url.h"
#include "sync/info_file.h"
#include "sync/initial_changes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeZone>

#include <memory>
#include <vector>

namespace qd::synctool {
namespace {

constexpr int kFailed = 1;
constexpr int64_t kSkewSeconds = 3 * 24 * 3600;
constexpr int kQuietRounds = 30;

QTextStream& out() {
  static QTextStream stream(stdout);
  return stream;
}

class Simulation {
 public:
  Simulation(const SimulationOptions& options, const QString& root)
      : options_(options), root_(root), random_(options.seed) {}

  int run();

 private:
  bool has(const char* fault) const { return options_.faults.contains(QString::fromLatin1(fault)); }
  // Only these two faults need a package copy per device and a courier between them; otherwise the
  // devices share one folder and see each other's files at once.
  bool relayed() const { return has("torn") || has("reorder"); }
  QString packageFolder(int device) const {
    return relayed() ? root_.filePath(QStringLiteral("packages/d%1.quilldesk").arg(device))
                     : root_.filePath(QStringLiteral("package.quilldesk"));
  }
  QString deviceFolder(int device) const { return root_.filePath(QStringLiteral("devices/d%1").arg(device)); }
  // open asks for an id only when it starts a fresh store, so an ordinary reopening draws no
  // random numbers.
  std::function<QString()> clientIds() {
    return [this] { return simulatedUid(random_); };
  }
  // Every device's clock follows the simulation's, its skew added.
  void setClock(int device) {
    // The clock is one for the whole process, so it has to be set again when another device takes
    // its turn.
    Clock::setNowForTesting(QDateTime::fromSecsSinceEpoch(now_ + skews_[device], QTimeZone::utc()));
  }

  void createPackage();
  // False when a device process could not be started.
  bool step(int device);
  bool crashStep(int device, bool sync);
  int64_t syncRound();
  int fail(const QString& what) {
    out() << "seed " << options_.seed << ": " << what << Qt::endl;
    return kFailed;
  }
  std::optional<QString> checkAssets(const StoreDump& dump) const;
  int64_t packageFileCount() const;
  // The readonly and restore faults, drawn before each step.
  void folderFaults(int op, int device);
  void setReadOnly(int device, bool on);
  void backUpOrRestore(int device);

  const SimulationOptions options_;
  const QDir root_;
  SimRandom random_;
  int64_t now_ = 1772442000;  // 2026-03-02 09:00 UTC
  std::vector<int64_t> skews_;
  std::vector<std::unique_ptr<SimDevice>> devices_;
  std::unique_ptr<PackageCourier> courier_;
  int64_t crashes_ = 0;
  // Per device: the step from which its folder takes files again, its refusing folders, and
  // the copy of its local storage a restore puts back.
  std::vector<int> readOnlyUntil_;
  std::vector<std::vector<std::unique_ptr<testing::ReadOnlyFolder>>> readOnly_;
  std::vector<QString> backups_;
  int64_t readOnlySpells_ = 0;
  int64_t restores_ = 0;
};

// QFile::copy does not overwrite, so files already in the target stay as they are; a restore
// therefore removes the old folder first.
void copyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const QString target = QDir(to).filePath(entry.fileName());
    if (entry.isDir())
      copyFolder(entry.filePath(), target);
    else
      QFile::copy(entry.filePath(), target);
  }
}

void Simulation::setReadOnly(int device, bool on) {
  readOnly_[device].clear();  // restores what was refusing
  if (!on) return;
  // Only the device's own transactions are refused; its assets and the other devices' files are
  // not touched. The folder is created here because a client that has written nothing may not have
  // one yet.
  const QString folder = QDir(packageFolder(device)).filePath(QStringLiteral("transactions/") + devices_[device]->clientId());
  QDir().mkpath(folder);
  readOnly_[device].push_back(std::make_unique<testing::ReadOnlyFolder>(folder));
  // Each subfolder is made to refuse by itself, since a read-only parent does not stop new files
  // inside a folder below it.
  QDirIterator below(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (below.hasNext()) readOnly_[device].push_back(std::make_unique<testing::ReadOnlyFolder>(below.next()));
  ++readOnlySpells_;
}

// A backup is a copy of the closed local storage; restoring it later loses what lived only
// there, so backups are taken and put back only while all the device's files are in the
// package.
void Simulation::backUpOrRestore(int device) {
  SimDevice& simDevice = *devices_[device];
  QString& backup = backups_[device];
  if (simDevice.observer().changeLog().pendingCount() > 0 || readOnlyUntil_[device] >= 0) return;
  simDevice.close();
  // Calls alternate: the first makes a backup, the next puts it back and removes it, the one after
  // makes a new one. After a restore the store is older than the package, and the final comparison
  // holds only if later syncs bring it forward again.
  if (backup.isEmpty()) {
    backup = deviceFolder(device) + QStringLiteral(".backup");
    copyFolder(simDevice.localFolder(), backup);
  } else {
    QDir(simDevice.localFolder()).removeRecursively();
    copyFolder(backup, simDevice.localFolder());
    QDir(backup).removeRecursively();
    backup.clear();
    ++restores_;
  }
  simDevice.open(clientIds());
}

void Simulation::folderFaults(int op, int device) {
  // Looks at all devices, not only the acting one, so a spell ends on time even if its device is
  // not drawn. -1 means no spell.
  for (int other = 0; other < options_.devices; ++other) {
    if (readOnlyUntil_[other] >= 0 && op >= readOnlyUntil_[other]) {
      setReadOnly(other, false);
      readOnlyUntil_[other] = -1;
    }
  }
  if (has("readonly") && readOnlyUntil_[device] < 0 && random_() % 100 < 2) {
    // A spell lasts 20 to 79 steps of the whole simulation: begun at step 100 with a remainder of
    // 35, it ends at step 155.
    readOnlyUntil_[device] = op + 20 + static_cast<int>(random_() % 60);
    setReadOnly(device, true);
  }
  if (has("restore") && random_() % 100 < 1) backUpOrRestore(device);
}

void Simulation::createPackage() {
  const QUrl packageUrl = QUrl::fromLocalFile(packageFolder(0) + QLatin1Char('/'));
  QDir().mkpath(packageFolder(0));
  const QString creator = simulatedUid(random_);
  createInfoFile(infoFileUrl(packageUrl), kSimulationWorkspaceId, creator);
  ValueObject settings{{QStringLiteral("_type"), Value(QStringLiteral("settings"))},
                       {QStringLiteral("_id"), Value(QString(SettingsSchema::kSharedUid))},
                       {QStringLiteral("title"), Value(QString(SettingsSchema::kSharedTitle))},
                       {QStringLiteral("sCurrency"), Value(QStringLiteral("EUR"))}};
  // The settings are in the package before any device opens, so the devices edit one shared record
  // instead of each making its own.
  transactionWriteInitalChanges(packageUrl, kSimulationWorkspaceId, simulatedUid(random_), {Value(settings)});
  // The copies are filled before the devices open, so none of them finds an empty package folder.
  if (relayed()) {
    QStringList replicas;
    for (int device = 0; device < options_.devices; ++device) replicas << packageFolder(device);
    courier_ = std::make_unique<PackageCourier>(replicas, CourierFaults{has("torn"), has("reorder")});
    courier_->shareInitialFiles();
  }
}

bool Simulation::crashStep(int device, bool sync) {
  static const std::array<KillPoint, 3> editKills = {KillPoint::AfterFile, KillPoint::BeforeStoreSave,
                                                     KillPoint::AfterStoreSave};
  SimDevice& simDevice = *devices_[device];
  // The child opens the same local storage, so this process must let go of it first.
  simDevice.close();
  // A braced list is evaluated from left to right, so the child's seed is drawn before its kill
  // point and a run can be repeated.
  const StepRequest request{deviceFolder(device), packageFolder(device), random_(), now_ + skews_[device],
                            sync ? KillPoint::AfterSyncSave : editKills[random_() % editKills.size()]};
  const bool started = runStepInChild(request);
  // Counts the steps given to a child, also when the step ended without reaching its kill moment.
  ++crashes_;
  simDevice.open(clientIds());  // the application started again
  return started;
}

bool Simulation::step(int device) {
  setClock(device);
  // Drawn before the crash, so that both kinds of step can be killed. Without the crash fault the
  // second draw is not made, so the same seed gives another history when the fault is switched on.
  const bool sync = random_() % 100 < 35;
  if (has("crash") && random_() % 100 < 6) return crashStep(device, sync);
  if (sync)
    syncStep(*devices_[device]);
  else
    editStep(*devices_[device], random_);
  return true;
}

int64_t Simulation::syncRound() {
  // Devices sync one after the other, so what a later one writes reaches an earlier one in the
  // next round at the soonest. That is why run repeats rounds until the sum is zero.
  int64_t applied = 0;
  for (size_t device = 0; device < devices_.size(); ++device) {
    setClock(static_cast<int>(device));
    applied += devices_[device]->sync();
  }
  return applied;
}

std::optional<QString> Simulation::checkAssets(const StoreDump& dump) const {
  for (const auto& [key, text] : dump) {
    if (!key.endsWith(QLatin1String(" asset")) && !key.endsWith(QLatin1String(" assetOriginal"))) continue;
    const std::optional<Value> url = parseJSON(text);
    const std::optional<AssetInfo> info =
        assetInfoFromAssetUrl(url && url->isString() ? url->toString() : text);
    if (!info) return key + QStringLiteral(": no asset URL: ") + text;
    // The first copy is enough, because run has found the copies equal before it checks assets.
    const QUrl folder = QUrl::fromLocalFile(
        QDir(packageFolder(0)).filePath(QStringLiteral("assets/") + info->clientId) + QLatin1Char('/'));
    const QString path = numberedFolderURL(folder, info->index, true, QStringLiteral(".dat")).toLocalFile();
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes) return key + QStringLiteral(": missing asset file ") + path;
    // Size and checksum are computed from the stored bytes and compared with those in the URL, so
    // a file cut short or an index used for two assets is noticed.
    const AssetFileInfo facts = assetFileInfo(*bytes);
    if (facts.size != info->size || facts.checksum != info->checksum)
      return key + QStringLiteral(": asset file ") + path +
             QStringLiteral(" does not hold what its URL names");
  }
  return std::nullopt;
}

int64_t Simulation::packageFileCount() const {
  int64_t count = 0;
  // With separate copies all are counted, since a device writes into its own and nothing is
  // delivered between the two counts that run compares.
  for (int device = 0; device < (relayed() ? options_.devices : 1); ++device)
    count += packageFiles(packageFolder(device)).size();
  return count;
}

int Simulation::run() {
  QElapsedTimer timer;
  timer.start();
  Clock::setNowForTesting(QDateTime::fromSecsSinceEpoch(now_, QTimeZone::utc()));
  createPackage();
  for (int device = 0; device < options_.devices; ++device) {
    // Covers three days either way, both ends included: a remainder of 0 gives -259200 seconds,
    // 259200 gives 0 and 518400 gives 259200. The entry must exist before setClock reads it.
    skews_.push_back(has("skew") ? static_cast<int64_t>(random_() % (2 * kSkewSeconds + 1)) - kSkewSeconds
                                 : 0);
    QDir().mkpath(deviceFolder(device));
    setClock(device);
    devices_.push_back(std::make_unique<SimDevice>(
        deviceFolder(device), QUrl::fromLocalFile(packageFolder(device) + QLatin1Char('/'))));
    devices_.back()->setExtraEdits(ExtraEdits{has("remove"), has("busy")});
    devices_.back()->open(clientIds());
  }
  readOnlyUntil_.assign(options_.devices, -1);
  readOnly_.resize(options_.devices);
  backups_.resize(options_.devices);
  // Falls in the middle third: with 300 steps it lies between 100 and 200, so there is history
  // before the rebuild and, in longer runs, after it. The rebuild takes the place of that step's
  // edit or sync.
  const int rebuildAt =
      options_.ops / 3 + static_cast<int>(random_() % static_cast<uint64_t>(options_.ops / 3 + 1));
  for (int op = 0; op < options_.ops; ++op) {
    now_ += 1 + static_cast<int64_t>(random_() % 90);
    const int device = static_cast<int>(random_() % static_cast<uint64_t>(options_.devices));
    folderFaults(op, device);
    if (op == rebuildAt) {
      setClock(device);
      devices_[device]->rebuild(clientIds());
    } else if (!step(device)) {
      return fail(QStringLiteral("cannot start a device process"));
    }
    if (courier_) courier_->tick(random_);
  }

  // Every folder takes files again; everything arrives; every device syncs until nothing new comes.
  for (int device = 0; device < options_.devices; ++device) {
    setReadOnly(device, false);
    devices_[device]->observer().changeLog().drain();  // what the package refused goes now
  }
  if (courier_) courier_->flush();
  // Counts the rounds that applied files; the thirtieth such round fails the run. The quiet round
  // at the end is added when printing, so two busy rounds are shown as 3.
  int rounds = 0;
  while (syncRound() > 0)
    if (++rounds == kQuietRounds) return fail(QStringLiteral("sync did not come to rest"));
  if (courier_) {
    // Files written during the rounds must arrive as well before the copies can be compared.
    courier_->flush();
    if (const QString path = courier_->firstDifference(); !path.isEmpty())
      return fail(QStringLiteral("the package copies differ: ") + path);
  }

  const StoreDump reference = devices_.front()->dump();
  for (size_t device = 1; device < devices_.size(); ++device) {
    if (const auto difference = firstDifference(reference, devices_[device]->dump()))
      return fail(QStringLiteral("d0 and d%1 differ at ").arg(device) + *difference);
  }
  // This device knows nothing but the package, so a difference here means that a value lived only
  // in the local stores.
  SimDevice fresh(root_.filePath(QStringLiteral("devices/fresh")),
                  QUrl::fromLocalFile(packageFolder(0) + QLatin1Char('/')));
  QDir().mkpath(root_.filePath(QStringLiteral("devices/fresh")));
  fresh.open(clientIds());
  while (fresh.sync() > 0) {
  }
  if (const auto difference = firstDifference(reference, fresh.dump()))
    return fail(QStringLiteral("d0 and a device rebuilt from the package differ at ") + *difference);
  fresh.close();

  // Equal stores are not enough: devices that kept answering each other's files would make the
  // package grow forever. Two further rounds must leave the count as it is.
  const int64_t files = packageFileCount();
  syncRound();
  syncRound();
  if (packageFileCount() != files) return fail(QStringLiteral("two more sync rounds wrote files"));

  // The child processes used the same device folders, so edits from killed steps are in these
  // journals too. They are joined device by device, not in order of time.
  std::vector<JournalEdit> edits;
  for (const auto& device : devices_) {
    std::vector<JournalEdit> more = readJournal(device->journalPath());
    edits.insert(edits.end(), more.begin(), more.end());
  }
  // Equal stores could all have lost the same edit; only the journals, kept apart from the sync,
  // can show that.
  if (const auto lost = lostEdit(edits, reference)) return fail(QStringLiteral("an edit was lost: ") + *lost);
  if (const auto asset = checkAssets(reference)) return fail(*asset);

  for (const auto& device : devices_) device->close();
  out() << "seed " << options_.seed << ": " << options_.devices << " devices, " << options_.ops << " steps, "
        << edits.size() << " edits, " << reference.size() << " values, " << files << " files, " << crashes_
        << " crashes, ";
  if (courier_)
    out() << courier_->tornDeliveries() << " torn and " << courier_->reorderedDeliveries()
          << " reordered deliveries, ";
  if (has("readonly")) out() << readOnlySpells_ << " read-only spells, ";
  if (has("restore")) out() << restores_ << " restores, ";
  out() << rounds + 1 << " final rounds, identical in " << timer.elapsed() << " ms" << Qt::endl;
  return 0;
}

}  // namespace

std::optional<SimulationOptions> simulationOptions(const QStringList& args, QString* error) {
  SimulationOptions options;
  // Reads name and value in pairs and leaves an unpaired last argument to the check after the
  // loop. A bad pair before it is therefore the one reported. No arguments at all give the
  // defaults.
  for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
    const QString& name = args[i];
    const QString& value = args[i + 1];
    bool ok = true;
    if (name == QLatin1String("--devices")) {
      options.devices = value.toInt(&ok);
      ok = ok && options.devices >= 1 && options.devices <= 64;
    } else if (name == QLatin1String("--ops")) {
      options.ops = value.toInt(&ok);
      ok = ok && options.ops >= 0;
    } else if (name == QLatin1String("--seed")) {
      options.seed = value.toULongLong(&ok);
    } else if (name == QLatin1String("--dir")) {
      options.dir = value;
    } else if (name == QLatin1String("--faults")) {
      for (const QString& fault : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // One unknown name rejects the whole option, though the names go on being collected. Empty
        // parts are skipped, so "torn,,skew" is the same as "torn,skew".
        ok = ok && kSimulationFaults.contains(fault);
        options.faults.insert(fault);
      }
    } else {
      ok = false;
    }
    if (!ok) {
      *error = QStringLiteral("bad option %1 %2").arg(name, value);
      return std::nullopt;
    }
  }
  if (args.size() % 2) {
    *error = QStringLiteral("an option without value: ") + args.back();
    return std::nullopt;
  }
  return options;
}

int simulate(const SimulationOptions& options) {
  registerSchemaClasses();
  // The engine's progress lines would drown the outcome.
  LumoLog::shared().setStderrLevel(1);
  // Declared out here so that the folder lasts until the function returns, when QTemporaryDir
  // removes it. A folder named by the caller is kept.
  std::optional<QTemporaryDir> temporary;
  QString root = options.dir;
  if (root.isEmpty()) {
    temporary.emplace();
    root = temporary->path();
  } else if (QDir(root).exists() && !QDir(root).isEmpty()) {
    // Leftover device folders would make open go on from an earlier run instead of starting fresh.
    out() << root << " is not empty" << Qt::endl;
    return kFailed;
  }
  QDir().mkpath(root);
  // The Simulation is a temporary that ends with this statement, so its devices are closed before
  // the clock is reset and the folder removed.
  const int status = Simulation(options, root).run();
  Clock::resetForTesting();
  return status;
}

}  // namespace qd::synctool
