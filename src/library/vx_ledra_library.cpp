/*
 * Opens and closes a library package and keeps track of which library is current. read checks the
 * package, lets openStore prepare the sync state and the database context, then attaches sync,
 * loads the modules and starts the triggers; each step relies on the ones before it. close takes
 * this apart and runs at most once, from the caller or from the destructor. The settings records
 * are fetched from the context on demand and dropped when it changes.
 */
#include "library/vx_ledra_library.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <mutex>

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "library/library_document_services.h"
#include "library/library_sync_engine.h"
#include "library/migration/migration_prompt.h"
#include "library/migration/old_library_store.h"
#include "model/currency.h"
#include "model/document_schema.h"
#include "model/interface_texts.h"
#include "platform/kit/notification_center.h"
#include "platform/store/context_operations.h"
#include "sync/info_file.h"
#include "sync/sync_data_observer.h"
#include "uikit/current_library.h"
#include "uikit/localize.h"
#include "uikit/string_table.h"

namespace qd {
namespace {

// Packages with apiVersion 3 or less are opened; 4 and up ask for a newer program.
constexpr int64_t kFirstNewerApiVersion = 4;

// The pointer is weak so that being current does not keep a library alive.
struct CurrentLibrary {
  std::mutex mutex;
  std::weak_ptr<VXLedraLibrary> library;  // guarded by mutex
};

CurrentLibrary& current() {
  // Built on first use, which C++ makes thread-safe, so callers on any thread find a finished
  // mutex.
  static CurrentLibrary shared;
  return shared;
}

std::atomic<int64_t> nextLibraryNumber{0};

// The layers below the library document ask for the current library through hooks of
// their own; the first library installs them.
void installLibraryHooks() {
  static std::once_flag once;
  // The hooks stay installed for the life of the process. They look up the current library at each
  // call, so they also serve libraries opened later.
  std::call_once(once, [] {
    setCurrentLibrarySource([] { return VXLedraLibrary::currentLibrary(); });
    setExchangeRateServiceSource([]() -> std::shared_ptr<ExchangeRateService> {
      std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::currentLibrary();
      return library ? library->exchangeModule() : nullptr;
    });
    // Records may be made on any queue; they read a copy of the table made here, on the
    // main thread.
    setInterfaceTextLookup([table = mainStringTable()](const QString& key) -> std::optional<QString> {
      // The marker as fallback tells a missing key from a text that happens to equal its key.
      QString text = table.lookup(key, kNotFoundMarker);
      if (text == kNotFoundMarker) return std::nullopt;
      return text;
    });
  });
}

}  // namespace

// The number is taken before the increment: the first library of the process is 0, the next 1.
VXLedraLibrary::VXLedraLibrary() : uid_(qyUUID().right(20)), nr_(nextLibraryNumber++) {
  LumoLogger::log().info(QStringLiteral("#lib init %1.%2").arg(nr_).arg(uid_.left(6)));
}

std::shared_ptr<VXLedraLibrary> VXLedraLibrary::create() {
  installLibraryHooks();
  installLibraryDocumentServices();
  // The constructor is private, which rules out make_shared. The object must belong to a
  // shared_ptr because makeCurrent and read take weak and shared pointers to it.
  return std::shared_ptr<VXLedraLibrary>(new VXLedraLibrary());
}

VXLedraLibrary::~VXLedraLibrary() {
  // A library dropped without close (a failed opening) still lets go of its observers,
  // modules and lock; records go before the context they belong to.
  if (!closed_) close();
  LumoLogger::log().info(logPrefix() + QStringLiteral(" deinit"));
}

std::shared_ptr<VXLedraLibrary> VXLedraLibrary::currentLibrary() {
  std::shared_ptr<VXLedraLibrary> library;
  {
    // The mutex is held just for the copy, so the log call below runs without it. The returned
    // pointer keeps the library alive while the caller uses it.
    std::lock_guard lock(current().mutex);
    library = current().library.lock();
  }
  if (!library && isDebugMode()) LumoLogger::log().warn(QStringLiteral("#lib nil currentLibrary"));
  return library;
}

QString VXLedraLibrary::currency() { return defaultCurrencyCode(); }

void VXLedraLibrary::makeCurrent() {
  std::lock_guard lock(current().mutex);
  current().library = weak_from_this();
}

QString VXLedraLibrary::displayName() const {
  if (fileURL_.isEmpty()) return QStringLiteral("Quilldesk");
  // A package URL may end in a slash, which would leave an empty file name. Just the last
  // extension goes: "Home.2024.ext" shows as "Home.2024".
  return QFileInfo(fileURL_.adjusted(QUrl::StripTrailingSlash).toLocalFile()).completeBaseName();
}

std::optional<DocumentReadError> VXLedraLibrary::read(const QUrl& url, const QString& typeName) {
  // Comes before any loading so that the hooks asked during it already reach this library.
  makeCurrent();
  fileURL_ = url;
  const LumoLogger& log = LumoLogger::log();
  log.info(logPrefix() + QStringLiteral(" read ") + url.toString() + QLatin1Char(' ') + typeName);

  const QString packagePath = url.toLocalFile();
  // Checked before the info file, so an old library leads to the migration prompt and not to
  // invalidFormat.
  if (QFileInfo::exists(QDir(packagePath).filePath(kOldStoreFileName))) {
    log.warn(logPrefix() + QStringLiteral(" old-format library, not opened: ") + packagePath);
    askToMigrateOldLibrary(url);
    return DocumentReadError::shouldNotOpen;
  }
  const std::optional<SyncInfoFile> info = readInfoFile(url);
  if (!info || info->workspaceId.isEmpty() || info->workspaceType != kWorkspaceTypeLibrary)
    return DocumentReadError::invalidFormat;
  if (info->apiVersion >= kFirstNewerApiVersion) return DocumentReadError::newerVersionRequired;

  log.info(logPrefix() + QStringLiteral(" read doc will load"));
  if (std::optional<DocumentReadError> error = openStore()) return error;
  // Without a factory sync_ stays null and the library opens without syncing.
  if (const LibrarySyncObserverFactory& factory = librarySyncObserverFactory()) sync_ = factory(*this);
  if (sync_) sync_->addObservers();

  log.info(logPrefix() + QStringLiteral(" read doc load"));
  // Needs the context from openStore, and settles interrupted imports before the documents are
  // loaded.
  resetBusyDocuments();
  vxDocumentLoad();
  setModuleLibraries(shared_from_this());
  triggerSync();
  startTriggers();
  log.info(logPrefix() + QStringLiteral(" did read"));
  return std::nullopt;
}

// A store problem (not a database, a newer schema, unreadable) is answered once by starting
// this device's local store afresh; the package's change log holds everything it had.
std::optional<DocumentReadError> VXLedraLibrary::openStore() {
  const LumoLogger& log = LumoLogger::log();
  // The first pass uses the local store as it is; the second, reached only after a store problem,
  // rebuilds it.
  for (bool forceRebuild : {false, true}) {
    // The previous state holds the lock the next one takes.
    syncState_.reset();
    QString lockError;
    syncState_ = LibrarySyncState::open(fileURL_, forceRebuild, &lockError);
    if (!syncState_) {
      log.error(logPrefix() + QStringLiteral(" local storage unavailable: ") + lockError);
      // Returns in either pass: without the sync state there is no folder or database path to go
      // on with.
      return DocumentReadError::internalDatabase;
    }
    // Set again in each pass, since the folders come from the state just opened.
    setAssetFolder(AssetFolder{syncState_->filesFolderUrl(), syncState_->extForStorage()});
    unfinishedImports_ = std::make_unique<UnfinishedImports>(syncState_->localStorageUrl().toLocalFile());
    const QUrl databaseUrl = syncState_->databaseFileUrl();
    log.info(QStringLiteral("databaseURL=") + databaseUrl.toString());
    try {
      setMoc(createManagedObjectContext(databaseUrl.toLocalFile()));
      return std::nullopt;
    } catch (const CoreDataError& error) {
      setMoc(nullptr);
      // Tested first: after a rebuild there is nothing left to try, whatever the error code.
      if (forceRebuild) return DocumentReadError::internalDatabaseNoRepair;
      // Other errors leave the local store alone; emptying it is the answer to a store problem
      // only.
      if (error.code() != CoreDataError::Code::problemsWithStore) return DocumentReadError::internalDatabase;
      log.warn(logPrefix() + QStringLiteral(" store problem, rebuilding: ") + error.description());
    }
  }
  return DocumentReadError::internalDatabaseNoRepair;
}

void VXLedraLibrary::close() {
  if (closed_) return;
  const LumoLogger& log = LumoLogger::log();
  log.info(logPrefix() + QStringLiteral(" will close"));
  // Set before the modules are told, so a call to close from one of them returns at once.
  closed_ = true;
  // The modules hear of it while the context and the sync observer still exist.
  for (const std::shared_ptr<VXLedraUtil>& module : modules()) module->libraryWillClose();
  stopWindowActiveTrigger();
  duplicatesCache_.clear();
  removeTemporaryFolder();
  if (sync_) sync_->removeObservers();
  // Kept in the local storage and written at the next opening; the caller may want to say so.
  if (SyncDataObserverCRDT* engine = syncEngineOf(sync_.get())) unwrittenAtClose_ = engine->changeLog().pendingCount();
  // Follows the count above, which is read through the observer's engine.
  sync_.reset();
  syncTimer_.reset();
  closeBase();
  setAssetFolder(std::nullopt);
  // Gives up the lock on the local storage, so the next opening can take it.
  syncState_.reset();
  {
    std::lock_guard lock(current().mutex);
    // Another library may have become current meanwhile, and its entry must stay. When close runs
    // from the destructor the weak pointer has already expired and lock() gives null, hence the
    // second test.
    if (current().library.lock().get() == this || current().library.expired()) current().library.reset();
  }
  resetDefaultCurrencyCode();
  log.info(logPrefix() + QStringLiteral(" did close"));
  // Comes last and outside the mutex, so receivers find the library closed and may ask for the
  // current one.
  NotificationCenter::defaultCenter().post(kLibraryDidCloseNotification, this);
}

// The cached records belong to the old context; after this the next request fetches them from the
// new one.
void VXLedraLibrary::contextWillChange() {
  shared_.reset();
  local_.reset();
}

std::shared_ptr<SettingsSchema> VXLedraLibrary::settingsSynced() {
  if (shared_) return shared_;
  if (!moc()) {
    LumoLogger::log().warn(logPrefix() + QStringLiteral(" settingsSynced nil"));
    // The null is not kept, so a later call succeeds once there is a context.
    return nullptr;
  }
  shared_ = SettingsSchema::qySingletonWithMoc(*moc());
  return shared_;
}

std::shared_ptr<LocalSchema> VXLedraLibrary::settingsLocal() {
  if (local_) return local_;
  if (!moc()) {
    LumoLogger::log().warn(logPrefix() + QStringLiteral(" settingsLocal nil"));
    return nullptr;
  }
  local_ = LocalSchema::qySingletonWithMoc(*moc());
  return local_;
}

void VXLedraLibrary::resetBusyDocuments() {
  ObjectContext* context = moc();
  if (!context) return;
  if (unfinishedImports_) resetUnfinishedImports(*context, *unfinishedImports_);
  // nullopt means no filter, so every document record is counted.
  setCount(qyCount(*context, DocumentSchema::kEntityName, std::nullopt));
}

QString VXLedraLibrary::libraryCurrencyCode() {
  std::shared_ptr<SettingsSchema> settings = settingsSynced();
  std::optional<QString> code = settings ? settings->text(QStringLiteral("sCurrency")) : std::nullopt;
  // Covers both a missing settings record and a record without the currency.
  return code.value_or(kFallbackCurrencyCode);
}

void VXLedraLibrary::finishLoading() {
  // The currency is set before loaded_, so whoever sees loaded() true finds the library's own code
  // in place.
  setDefaultCurrencyCode(libraryCurrencyCode());
  loaded_ = true;
}

// Library 0 with a uid starting "a1b2c3" logs as "#lib 0.a1b2c3".
QString VXLedraLibrary::logPrefix() const { return QStringLiteral("#lib %1.%2").arg(nr_).arg(uid_.left(6)); }

}  // namespace qd
