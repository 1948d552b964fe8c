/*
 * Brings files from the watched folders into the library's import. Paths come from three sides:
 * syncSource() and relistFolders() list folders, and the directory observer reports changes to
 * handleObservedPaths(). They all end in offer(), which puts them in gate_; checkHeldFiles(),
 * driven by gateTimer_, takes the finished ones out, and importPass() imports them per folder.
 * Gate, timers and records belong to the main thread, so work from elsewhere is posted there and
 * first checks alive_. After records are added or removed, updateFileObservers() has to run to
 * save them and set the observed folders anew.
 */
#include "import/sources/vx_sources.h"

#include "foundation/logger.h"
#include "import/module/import_candidates.h"
#include "import/module/vx_import.h"
#include "import/sources/source_folder.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/lumo_directory_observer.h"
#include "platform/kit/lumo_queue.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/serial_queue.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "uikit/localize.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace qd {

namespace {

// An arriving file is imported after about 3 seconds at the earliest: 1 second of this delay, then
// the gate's default 2 seconds of standing still, checked four times a second.
constexpr int kObserverDelayMs = 1000;
constexpr int kGateCheckMs = 250;
constexpr int kRelistMs = 60 * 1000;

QString folderPathOf(const SourceSchema& source) { return sourceFolderURL(source).toLocalFile(); }

// The import's own expansion, so a watched folder follows the same folder rules as a drop.
QStringList filesOfFolder(const QString& folder) {
  QStringList files;
  for (const ImportItem& item : importCandidates({folder}).items)
    if (const auto* file = std::get_if<QString>(&item)) files.append(*file);
  return files;
}

}  // namespace

// Defined here, like the destructor, because the unique_ptr members need the full types that the
// header only declares.
VXSources::VXSources() = default;

// alive_ is the last member and so destroyed first: callbacks still waiting find it expired.
VXSources::~VXSources() { setLibrary(nullptr); }

void VXSources::registerWithLibraries() {
  // The static initialiser runs once, so repeated calls do not register a second factory.
  static const bool registered = [] {
    VXLedraLibraryBase::registerModuleFactory([] { return std::make_shared<VXSources>(); });
    return true;
  }();
  (void)registered;
}

std::shared_ptr<VXSources> VXSources::of(const VXLedraLibrary& library) {
  for (const std::shared_ptr<VXLedraUtil>& module : library.modules())
    if (auto sources = std::dynamic_pointer_cast<VXSources>(module)) return sources;
  return nullptr;
}

std::vector<std::shared_ptr<SourceSchema>> VXSources::liveSources() const {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return {};
  return SourceSchema::qyAllActiveWithMoc(*library->moc());
}

// The result is the refusal to show, or nullopt on success. An empty folder gives an empty path,
// which the home check refuses; the home folder itself passes.
std::optional<QString> VXSources::addTrackedFolder(const QString& folder, bool sync, bool deleteAfterImport) {
  QD_SOFT_ASSERT(!!(LumoQueue::isMain()));
  (void)sync;  // the present files are imported at once either way
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return localize(QStringLiteral("No library is open."));
  const QString path = folder.isEmpty() ? QString() : standardizedFolderPath(folder);
  if (!pathBelongsToFolder(path, QDir::cleanPath(QDir::homePath())))
    return localize(QStringLiteral("Only folders inside the home folder can be watched: %1")).arg(path);
  auto source = std::dynamic_pointer_cast<SourceSchema>(library->moc()->insertNewObject(SourceSchema::kEntityName));
  if (!source) return localize(QStringLiteral("The watched folder could not be stored."));
  source->setValue(QStringLiteral("title"),
                   path.isEmpty() ? localize(QStringLiteral("New Source")) : QFileInfo(path).fileName());
  source->setValue(QStringLiteral("folderPath"), path);
  source->setValue(QStringLiteral("pattern"), sourcePatternForPath(path));
  source->setValue(QStringLiteral("archived"), false);
  source->setValue(QStringLiteral("deleteAfterImport"), deleteAfterImport);
  source->setValue(QStringLiteral("active"), true);
  qySaveAndHandleError(*library->moc());
  syncSource(source);
  updateFileObservers();
  return std::nullopt;
}

// True means the folder exists and its files were offered, even if there are none; the import
// follows once the gate lets them through. With no question installed, a missing folder keeps its
// record.
bool VXSources::syncSource(const std::shared_ptr<SourceSchema>& source) {
  QD_SOFT_ASSERT(!!(LumoQueue::isMain()));
  const QString path = folderPathOf(*source);
  if (!path.isEmpty() && QFileInfo(path).isDir()) {
    // Through the gate like every observed file, so a file still being written is not
    // imported half.
    offer(filesOfFolder(path));
    return true;
  }
  LumoLogger::log().warn(QStringLiteral("Tracked Folder Not Found: %1").arg(path));
  if (removeTrackerQuestion_ && removeTrackerQuestion_(path)) {
    source->setQyIsDeleted(true);
    if (std::shared_ptr<VXLedraLibrary> library = this->library()) library->saveDocument();
    updateFileObservers();
  }
  return false;
}

bool VXSources::startAll() {
  std::weak_ptr<int> alive = alive_;
  postToMain([this, alive] {
    if (alive.expired() || !library()) return;
    const std::vector<std::shared_ptr<SourceSchema>> sources = liveSources();
    for (const std::shared_ptr<SourceSchema>& source : sources) {
      const QString pattern = source->text(QStringLiteral("pattern")).value_or(QString());
      const QString path = source->text(QStringLiteral("folderPath")).value_or(QString());
      // A record that has only folderPath gets its pattern here; updateFileObservers() below saves
      // it.
      if (pattern.isEmpty() && !path.isEmpty() && QFileInfo(path).isDir()) {
        LumoLogger::log().info(QStringLiteral("Upgrade source to bookmark: %1").arg(path));
        source->setValue(QStringLiteral("pattern"), sourcePatternForPath(path));
      }
      sourceFolderURL(*source);
    }
    // Observing starts before the folders are listed, so a file arriving in between is not missed;
    // if both report it, the gate holds it once.
    updateFileObservers();
    for (const std::shared_ptr<SourceSchema>& source : sources) syncSource(source);
    started_ = true;
    if (!relistTimer_) {
      relistTimer_ = std::make_unique<QTimer>();
      QObject::connect(relistTimer_.get(), &QTimer::timeout, [this] { relistFolders(); });
    }
    relistTimer_->start(kRelistMs);
  });
  return true;
}

// Timers and gate are touched on the main thread only; elsewhere just the observer is stopped.
// Clearing the gate forgets waiting files but not those handed on, so a new start does not import
// unchanged files again.
bool VXSources::stopAll() {
  if (folderObserver_) folderObserver_->stopObservingDirectories();
  if (LumoQueue::isMain()) {
    if (gateTimer_) gateTimer_->stop();
    if (relistTimer_) relistTimer_->stop();
    gate_.clear();
  }
  return true;
}

void VXSources::updateFileObservers() {
  QD_SOFT_ASSERT(!!(LumoQueue::isMain()));
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return;
  if (!folderObserver_) {
    std::weak_ptr<int> alive = alive_;
    folderObserver_ = std::make_unique<LumoDirectoryObserver>([this, alive](const QStringList& paths) {
      if (!alive.expired()) handleObservedPaths(paths);
    });
    folderObserver_->setOverflowCallback([this, alive] {
      if (!alive.expired()) handleObserverOverflow();
    });
  }
  // A record just added or marked deleted has to be in the context before liveSources() asks it
  // below.
  library->moc()->processPendingChanges();
  qySaveAndHandleError(*library->moc());
  QStringList folders;
  for (const std::shared_ptr<SourceSchema>& source : liveSources())
    if (const QString path = source->text(QStringLiteral("folderPath")).value_or(QString()); !path.isEmpty())
      folders.append(path);
  folderObserver_->observeDirectories(folders);
}

void VXSources::handleObservedPaths(const QStringList& paths) {
  LumoLogger::log().info(QStringLiteral("File observer presents %1 files.").arg(paths.size()));
  QStringList visible;
  for (const QString& path : paths)
    if (!isHiddenPath(path)) visible.append(path);
  if (visible.isEmpty()) return;
  LumoLogger::log().trace(QStringLiteral("### Files: %1").arg(visible.join(QStringLiteral(", "))));
  std::weak_ptr<int> alive = alive_;
  postToMain([this, alive, visible] {
    if (alive.expired()) return;
    // The object can go away during the delay, so alive is checked again when it ends. The
    // notification makes a visible settings pane reload.
    QTimer::singleShot(kObserverDelayMs, [this, alive, visible] {
      if (alive.expired()) return;
      ValueArray object;
      for (const QString& path : visible) object.push_back(Value(path));
      NotificationCenter::defaultCenter().post(kWillUpdateWatchedFoldersList, nullptr,
                                               {{QStringLiteral("object"), Value(std::move(object))}});
      offer(visible);
    });
  });
}

// An overflow does not say which paths were lost, so all folders are listed.
void VXSources::handleObserverOverflow() {
  std::weak_ptr<int> alive = alive_;
  postToMain([this, alive] {
    if (!alive.expired()) relistFolders();
  });
}

// Unlike in syncSource(), a missing folder is passed over without a question, as this runs every
// minute.
void VXSources::relistFolders() {
  QStringList files;
  for (const std::shared_ptr<SourceSchema>& source : liveSources()) {
    const QString path = folderPathOf(*source);
    if (!path.isEmpty() && QFileInfo(path).isDir()) files += filesOfFolder(path);
  }
  offer(files);
}

// Folder listings do not pass handleObservedPaths(), so hidden paths are filtered here too.
void VXSources::offer(const QStringList& paths) {
  QStringList visible;
  for (const QString& path : paths)
    if (!isHiddenPath(path)) visible.append(path);
  gate_.offer(visible);
  if (!gate_.isHolding()) return;
  if (!gateTimer_) {
    gateTimer_ = std::make_unique<QTimer>();
    QObject::connect(gateTimer_.get(), &QTimer::timeout, [this] { checkHeldFiles(); });
  }
  if (!gateTimer_->isActive()) gateTimer_->start(kGateCheckMs);
  // Gives new paths their first look at once, as the settle time counts from it.
  checkHeldFiles();
}

void VXSources::checkHeldFiles() {
  const QStringList complete = gate_.takeComplete();
  if (!gate_.isHolding() && gateTimer_) gateTimer_->stop();
  if (complete.isEmpty()) return;
  // takeComplete() gives up a path, so it is matched to its folders now: one below two nested
  // watched folders goes to both, one whose folder is no longer live to none.
  for (const std::shared_ptr<SourceSchema>& source : liveSources()) {
    const QString folder = folderPathOf(*source);
    QStringList mine;
    for (const QString& path : complete)
      if (pathBelongsToFolder(path, folder)) mine.append(path);
    if (!mine.isEmpty()) importPass(source, mine);
  }
}

void VXSources::importPass(const std::shared_ptr<SourceSchema>& source, const QStringList& paths) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  std::shared_ptr<VXImport> import = library ? VXImport::of(*library) : nullptr;
  if (!import) return;
  auto session = std::make_shared<VXImportSession>();
  session->setSourceID(source->objectId());
  session->setDeleteAfterImport(source->flag(QStringLiteral("deleteAfterImport")));
  session->setManualMode(false);
  std::vector<ImportItem> items(paths.cbegin(), paths.cend());
  // The listener gets the session before the import starts, so it can follow it from the
  // beginning.
  if (passListener_) passListener_(*source, paths, session);
  import->importFiles(items, session);
}

// offerToWatch() tests the reminder setting again for each folder: if three are dropped and the
// user says never again at the first, the other two are not asked about.
void VXSources::offerToWatchFolders(const QStringList& folders) {
  if (folders.isEmpty() || !watchOfferQuestion_ || UserDefaults::standard().boolValue(kObservedFolderReminderOff))
    return;
  std::weak_ptr<int> alive = alive_;
  postToMain([this, alive, folders] {
    if (alive.expired()) return;
    for (const QString& folder : folders) offerToWatch(folder);
  });
}

void VXSources::offerToWatch(const QString& folder) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc() || !watchOfferQuestion_) return;
  if (UserDefaults::standard().boolValue(kObservedFolderReminderOff)) return;
  const QString path = standardizedFolderPath(folder);
  // Records store the standardized path, so "~/In" and "~/In/" count as the same folder.
  if (qyCount(*library->moc(), SourceSchema::kEntityName,
              Predicate::format(QStringLiteral("folderPath == %@"), {Value(path)})) != 0)
    return;
  const WatchOfferAnswer answer = watchOfferQuestion_(path);
  if (answer.neverAskAgain) {
    UserDefaults::standard().setValue(kObservedFolderReminderOff, true);
  }
  if (!answer.addTracker) return;
  // A refusal, such as for a folder outside the home folder, is only logged here;
  // delete-after-import stays off.
  if (std::optional<QString> refusal = addTrackedFolder(path, false))
    LumoLogger::log().warn(*refusal);
}

}  // namespace qd
