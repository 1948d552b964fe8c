// VXImport: the import module of one open library. Every import runs as an operation on its
// import queue, which is created suspended with one operation at a time: nothing is imported
// before the library is ready (kickOffImports), and the set-up operation that runs first
// raises the limit to what the cores and the memory allow (import_concurrency.h).
//
// Entry points may be called on any thread; they only create operations and queue them.
// The failure alert and the save at the end of a batch run on the main thread.

#ifndef QUILLDESK_IMPORT_MODULE_VX_IMPORT_H_
#define QUILLDESK_IMPORT_MODULE_VX_IMPORT_H_

#include "import/module/import_candidates.h"
#include "import/module/vx_import_session.h"
#include "library/vx_ledra_util.h"
#include "platform/kit/operation_queue.h"
#include "platform/kit/value.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qd {

class VXImport : public VXLedraUtil {
 public:
  // Shows a batch's failures; the window installs a modal alert, the command line prints.
  using AlertHandler = std::function<void(const QString& message, const QString& information)>;

  VXImport();
  ~VXImport() override;

  // Makes every library opened from now on get an import module. Main thread, at start.
  static void registerWithLibraries();
  // The import module of the library; null when it has none.
  static std::shared_ptr<VXImport> of(const VXLedraLibrary& library);

  OperationQueue& importQueue() { return importQueue_; }

  // Queues the set-up operation, which raises the limit once the queue runs.
  void configure();
  // The library window configures the module; the main view kicks it off once shown.
  void libraryWindowWasMade() override { configure(); }
  // Cancels the imports and lets them end, serving what the running ones need of the main
  // thread (saving, pages to render), so that what they saved is in before the library goes.
  void libraryWillClose() override;
  // Resumes the suspended queue; nothing when it runs.
  void kickOffImports();
  // Main thread, after every change of the import queue's operation count: "max" is the
  // highest count since the queue was last empty, "value" max minus the count, both 0 for an
  // empty queue; posted as NOTIFICATION_shouldUpdateProgressUI. The undo manager's long group
  // begins when the queue fills and ends when it empties.
  void updateOperationCount(int count);

  // Makes the session's completion operation, while set, wait for the operation.
  void addOperation(std::shared_ptr<Operation> operation, const VXImportSessionPtr& session);
  void addImportFromURL(const QUrl& url, const VXImportSessionPtr& session);
  void addImportWithData(const QByteArray& data, const QString& type, const VXImportSessionPtr& session);
  // Document JSON: an object becomes the import of a document, an array one per element
  // (nested arrays alike), queued in batches (json_document_import.h); anything else is
  // logged and imports nothing.
  void addImportWithJSON(Value json, const VXImportSessionPtr& session);
  // Document JSON too large to hold: `read`, on a thread of its own, hands the objects to its
  // callback one by one (which answers false once the import stops); they are queued in
  // batches as they fill, with a few batches at most waiting, so memory stays that of those
  // batches however many objects come. The session's completion, while set, waits for the
  // last batch.
  using JSONObjectSource = std::function<void(const std::function<bool(Value)>& take)>;
  void addImportWithJSONStream(JSONObjectSource read, const VXImportSessionPtr& session);
  // The file of an existing document replaced; the session's completion does not wait for it.
  void addImportFromURL(const QUrl& url, const VXImportSessionPtr& session, ObjectId existing);

  // Files and folders: candidates expanded and ordered, each queued (a JSON file as document
  // JSON, except in a watched folder's batch; one that does not parse is a failure of the
  // batch and imports nothing), then a completion that
  // shows the failures (unless a watched folder made the batch), saves the library and calls
  // completion on the main thread. Nothing is queued, and completion never called, when
  // nothing is left to import. Without session a new manual one is made.
  void importFiles(const std::vector<ImportItem>& items, VXImportSessionPtr session = nullptr,
                   std::function<void()> completion = nullptr);

  // The standard completion of a session (the scripting command's): a block that runs once
  // its dependencies have finished.
  std::shared_ptr<Operation> defaultCompletionOperation(const VXImportSessionPtr& session);

  // Cancels every operation; completion, when given, is called on a thread of its own once
  // the queue has drained.
  bool stopAllWithCompletionBlock(std::function<void()> completion = nullptr);

  void setAlertHandler(AlertHandler handler) { alertHandler_ = std::move(handler); }
  void alertWithMessage(const QString& message, const QString& information);

 protected:
  void removeObservers() override;

 private:
  void importJSONFile(const QString& path, const VXImportSessionPtr& session);
  // Sets stopped_ and cancels the reading that has not started.
  void stopReading();

  OperationQueue importQueue_;
  OperationQueue readingQueue_;  // of addImportWithJSONStream; emptied before importQueue_
  std::atomic<bool> stopped_ = false;  // the library closes: a reading queues nothing more
  std::mutex stopMutex_;               // stopped_ is set, and read before a batch is queued, under it
  AlertHandler alertHandler_;
  int progressMax_ = 0;  // main thread
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // posted work checks it
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_VX_IMPORT_H_
