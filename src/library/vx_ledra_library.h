// VXLedraLibrary: the open library, one object per opening of a library package. Reading
// checks the package, prepares this device's sync state (rebuilding the local store once
// when it cannot be used), opens the local store, lets the sync engine attach, moves
// documents of an interrupted import to the trash, makes and attaches the modules and
// starts the sync triggers; closing undoes all of it in the opposite order. It owns the
// two settings records (the shared one and this device's), the duplicate cache and the
// stored document files, and it is the process-wide current library from the moment it
// starts reading until it closes.
//
// Main thread only, except currentLibrary(), currency() and fileUrlForAssetUrl(), which
// any thread may call, and the duplicate cache, which is thread-safe.

#ifndef QUILLDESK_LIBRARY_VX_LEDRA_LIBRARY_H_
#define QUILLDESK_LIBRARY_VX_LEDRA_LIBRARY_H_

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "library/document_read_error.h"
#include "library/duplicate_cache.h"
#include "library/library_sync_observer.h"
#include "library/library_sync_state.h"
#include "sync/unfinished_imports.h"
#include "library/vx_ledra_library_base.h"
#include "model/exchange_rate_service.h"
#include "model/local_schema.h"
#include "model/settings_schema.h"

namespace qd {

// Posted by close with the library as sender.
inline const QString kLibraryDidCloseNotification = QStringLiteral("NOTIFICATION_libraryDidClose");

class VXLedraLibrary : public VXLedraLibraryBase, public std::enable_shared_from_this<VXLedraLibrary> {
 public:
  // A library in its constructed state: no context, no sync state, no module, not current.
  static std::shared_ptr<VXLedraLibrary> create();
  ~VXLedraLibrary() override;

  // The library being read or read last, held weakly; null when none is open. In debug
  // mode a missing library is logged.
  static std::shared_ptr<VXLedraLibrary> currentLibrary();
  // The default currency code of the process: "USD" until a library has finished loading
  // and again after it closed.
  static QString currency();

  // Opens the package at url; nothing on success. What was done before a failing step
  // stays done (the library is current; a rebuild has emptied the local storage folder);
  // the package itself is never changed by a failed opening. typeName is only logged.
  std::optional<DocumentReadError> read(const QUrl& url, const QString& typeName = QString());
  // Closes in this order: the window-activation trigger, the duplicate cache, the temporary
  // folder, the sync observer (its run in progress ends after the file at hand), the timer,
  // the modules, the context; then the settings caches, the current library and the default
  // currency code; kLibraryDidCloseNotification tells its window. Once; later calls do nothing.
  void close();

  // The first step of reading: from now on currentLibrary() answers this library.
  void makeCurrent();
  const QUrl& fileURL() const { return fileURL_; }
  // The package's name without its extension; "Quilldesk" without a package.
  QString displayName() const;
  const std::shared_ptr<ExchangeRateService>& exchangeModule() const { return exchangeModule_; }
  void setExchangeModule(std::shared_ptr<ExchangeRateService> module) { exchangeModule_ = std::move(module); }
  LibrarySyncState* syncState() const { return syncState_.get(); }
  LibrarySyncObserver* syncObserver() const { return sync_.get(); }
  bool syncTimerActive() const { return syncTimer_ && syncTimer_->isActive(); }
  DuplicateCache& duplicatesCache() { return duplicatesCache_; }

  // The shared settings record, fetched or made (and saved) once and kept; null, with a
  // warning, while there is no context.
  std::shared_ptr<SettingsSchema> settingsSynced();
  // This device's record, fetched or made once and kept; null, with a warning, without context.
  std::shared_ptr<LocalSchema> settingsLocal();
  // Once per library: the settings of the older format ("Settings.plist" in the package
  // and the user defaults) are copied into the two settings records, the shared one is
  // marked with sDidMigrateFromPlist and the context saved. Without "Settings.plist" or a
  // record nothing changes (migration/settings_migration.h).
  void migrateSettings();
  // Documents this device left busy in an import that did not finish go to the trash (one
  // save); busy documents of other devices' imports stay as they are until their device
  // finishes them. The count becomes the number of all document records.
  void resetBusyDocuments();
  // This device's imports in progress; null without sync state.
  UnfinishedImports* unfinishedImports() const { return unfinishedImports_.get(); }

  // The shared settings' sCurrency; "USD" without settings record or currency.
  QString libraryCurrencyCode();
  // Once the first loading is done the library's currency becomes the process's default
  // currency code.
  void finishLoading();
  bool loaded() const { return loaded_; }
  // For a command without window, before it reads or writes: serves the main thread until
  // the first sync run has finished loading and one run has applied every other device's
  // file in the package (asking for a run every two seconds meanwhile). Nothing then; the
  // message to show when bound passes first. Without sync observer the loading finishes at once.
  std::optional<QString> waitForCompleteSync(std::chrono::milliseconds bound);
  // The bound of commands: the user default SyncWaitTimeout in seconds, 120 unless set.
  static std::chrono::milliseconds commandSyncBound();
  // What keeps this device's sync from being whole, one line each ("sync waits for
  // <client>/<index>", a package that refuses this device's files); empty when nothing does.
  QStringList syncWarnings() const;
  // This device's transaction files the package refused until the close; they are kept in
  // its local storage and written when the library opens again.
  size_t unwrittenChangesAtClose() const { return unwrittenAtClose_; }

  // Sync runs from the library's triggers (library_sync_commands.cpp); without a sync
  // observer they only log. The timer's ticks start nothing while the user default
  // SyncIgnoreTimeInterval is set. A window activation is any window of the program but a
  // menu or tool tip becoming the focus window; each is counted, and from the second on it
  // starts a run unless SyncIgnoreWindowActive is set.
  void triggerSync();
  void triggerTimerSync();
  void triggerWindowActiveSync();
  int64_t windowActiveCount() const { return windowActiveCount_; }
  // The menu commands: sync now; throw away this device's local copy (store and status) and
  // rebuild it from the package: the library closes and, a moment later, opens again through
  // openLedraLibrary with force. Nothing without a package.
  void doSync();
  void doSyncFull();

  // Stores data as the next asset of this device: assets/<client>/<numbered index><ext>.
  // The returned asset URL names the file written, with the bytes' size and checksum.
  // Nothing without sync state or when writing fails; a taken index is never reused, and an
  // index whose file already exists is skipped (logged), never overwritten.
  std::optional<QString> assetStoreLocally(const QByteArray& data, const std::optional<QString>& name,
                                           const std::optional<QString>& type);
  // The file of an asset of this package (not checked for existence, no folder created);
  // nothing for a text that is no asset URL, a negative index or without sync state.
  std::optional<QUrl> fileUrlForAssetUrl(const QString& assetUrl) const;
  // <private support folder>/tmp/<local storage name>/, created when asked for; nothing
  // without sync state or package. Removed with its copies when the library closes.
  std::optional<QUrl> tempFolderUrl() const;
  std::optional<QUrl> tempFolderUrl(int64_t number) const;
  // The content's document, or nothing after reserving the content for the caller.
  std::optional<ObjectId> findAndSetDuplicateWithData(const QByteArray& data);
  std::optional<ObjectId> findAndSetDuplicateWithFileUrl(const QUrl& fileUrl);

  // The library currency, the currencies of confirmed visible documents in other
  // currencies (sorted, once each), "---", then every known code.
  QStringList supportedCurrencies() const;
  // The shared settings' sReferenceCounter; 1 without settings record.
  int64_t referenceCounter();
  // The next document reference rendered from sTemplateReference with the counter and
  // today; the empty text when there is no template or nothing renders.
  QString nextReferenceNumber();
  // Advances the counter by one (not past the largest value) and saves.
  void updateNextReferenceNumber();

  // "#lib <nr>.<uid>", the start of every log line of this library.
  QString logPrefix() const;
  // "#lib #sync <nr>.<uid>", the start of the sync triggers' log lines.
  QString syncLogPrefix() const;
  // Made fresh for each opening: items this opening put on the clipboard are told apart by it.
  const QString& uid() const { return uid_; }
  int64_t nr() const { return nr_; }

 protected:
  void contextWillChange() override;

 private:
  VXLedraLibrary();
  std::optional<DocumentReadError> openStore();
  void startTriggers();
  void stopWindowActiveTrigger();
  void removeTemporaryFolder();

  struct AssetFolder {
    QUrl filesFolderUrl;
    QString extForStorage;
  };
  void setAssetFolder(std::optional<AssetFolder> folder);

  QString uid_;  // 20 characters of a fresh uid; log lines show its first six
  int64_t nr_ = 0;
  QUrl fileURL_;
  std::unique_ptr<LibrarySyncState> syncState_;
  std::unique_ptr<UnfinishedImports> unfinishedImports_;
  std::unique_ptr<LibrarySyncObserver> sync_;
  std::unique_ptr<QTimer> syncTimer_;
  QMetaObject::Connection windowActiveConnection_;
  QPointer<QWindow> activeWindow_;  // the window last counted as activated; none while inactive
  int64_t windowActiveCount_ = 0;
  DuplicateCache duplicatesCache_;
  std::shared_ptr<ExchangeRateService> exchangeModule_;
  std::shared_ptr<SettingsSchema> shared_;
  std::shared_ptr<LocalSchema> local_;
  bool closed_ = false;
  bool loaded_ = false;
  size_t unwrittenAtClose_ = 0;
  // Where asset files lie, for records reading them on their contexts' queues.
  mutable std::mutex assetFolderMutex_;
  std::optional<AssetFolder> assetFolder_;  // guarded by assetFolderMutex_
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_VX_LEDRA_LIBRARY_H_
