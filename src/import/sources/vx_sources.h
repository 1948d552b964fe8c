// VXSources: the watched folders of one open library. Each folder of this device is
// imported whole when the import queue starts and then observed; every file that arrives
// is imported, once it is complete, in an import session of its folder.
//
// Observers lose events (a full event queue, a share changed from another machine), so
// the folders are also listed again after an overflow and once a minute; only files not
// handed on before at their present size and time are imported then.
//
// Main thread, except handleObservedPaths and handleObserverOverflow (any thread).

#ifndef QUILLDESK_IMPORT_SOURCES_VX_SOURCES_H_
#define QUILLDESK_IMPORT_SOURCES_VX_SOURCES_H_

#include "import/module/vx_import_session.h"
#include "import/sources/complete_file_gate.h"
#include "library/vx_ledra_util.h"
#include "model/schema_classes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace qd {

class LumoDirectoryObserver;

inline const QString kObservedFolderReminderOff = QStringLiteral("ObservedFolderReminderOff");
inline const QString kWillUpdateWatchedFoldersList = QStringLiteral("NOTIFICATION_willUpdateWatchedFoldersList");

class VXSources : public VXLedraUtil {
 public:
  // Asked when a watched folder is missing: true removes the tracker, false continues.
  using RemoveTrackerQuestion = std::function<bool(const QString& path)>;
  // Asked whether a dropped folder should be watched.
  struct WatchOfferAnswer {
    bool addTracker = false;
    bool neverAskAgain = false;
  };
  using WatchOfferQuestion = std::function<WatchOfferAnswer(const QString& path)>;
  // Told of every session started for a folder, with the files it imports.
  using PassListener =
      std::function<void(const SourceSchema& source, const QStringList& paths, const VXImportSessionPtr& session)>;

  VXSources();
  ~VXSources() override;

  // Makes every library opened from now on get a watched-folders module.
  static void registerWithLibraries();
  static std::shared_ptr<VXSources> of(const VXLedraLibrary& library);

  // Adds a folder of this device, imports what it holds and observes it. A folder outside
  // the home folder would never import anything: refused, with the message as result.
  std::optional<QString> addTrackedFolder(const QString& path, bool sync, bool deleteAfterImport = false);
  // Imports the folder's present files; a missing folder asks the question. True when an
  // import was started.
  bool syncSource(const std::shared_ptr<SourceSchema>& source);
  // Returns at once; the folders are resolved, observed and imported on the main queue.
  bool startAll();
  bool stopAll();
  // Saves the library's context and observes exactly the live folders of this device.
  void updateFileObservers();

  // The observer's report: hidden paths dropped, the rest looked at a second later.
  void handleObservedPaths(const QStringList& paths);
  void handleObserverOverflow();
  // Lists every folder again and queues what is new.
  void relistFolders();
  // Until startAll has run, or while files wait to be complete.
  bool isSettling() const { return !started_ || gate_.isHolding(); }

  // Offers each folder of a drop for watching, unless a watched-folder record with its path
  // exists (deleted ones and other devices' too), the user said never again, or no
  // question is installed (a headless run). Posted to the main queue; any thread.
  void offerToWatchFolders(const QStringList& folders);
  void setWatchOfferQuestion(WatchOfferQuestion question) { watchOfferQuestion_ = std::move(question); }
  void setRemoveTrackerQuestion(RemoveTrackerQuestion question) { removeTrackerQuestion_ = std::move(question); }
  void setPassListener(PassListener listener) { passListener_ = std::move(listener); }

 protected:
  void removeObservers() override { stopAll(); }

 private:
  std::vector<std::shared_ptr<SourceSchema>> liveSources() const;
  void offer(const QStringList& paths);
  void checkHeldFiles();
  void importPass(const std::shared_ptr<SourceSchema>& source, const QStringList& paths);

  std::unique_ptr<LumoDirectoryObserver> folderObserver_;
  CompleteFileGate gate_;
  std::unique_ptr<QTimer> gateTimer_;
  std::unique_ptr<QTimer> relistTimer_;
  void offerToWatch(const QString& folder);

  RemoveTrackerQuestion removeTrackerQuestion_;
  WatchOfferQuestion watchOfferQuestion_;
  PassListener passListener_;
  bool started_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // work posted from other threads checks it
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SOURCES_VX_SOURCES_H_
