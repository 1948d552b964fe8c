/*
 * Turns files, addresses, raw bytes and document JSON into operations on an import queue, and
 * reports progress, failures and completion on the main thread. The queue starts suspended:
 * configure adds the set-up and kickOffImports lets it run. Batches from a JSON stream come from a
 * reader on a second queue, which waits for the batches it queued, so a close stops the reader
 * before it drains the imports. Blocks posted to the main thread may outlive the module and test a
 * weak reference to alive_ before they touch it.
 */
#include "import/module/vx_import.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "import/js/thread_scripts.h"
#include "import/module/import_concurrency.h"
#include "import/module/import_summary.h"
#include "import/module/json_document_import.h"
#include "import/module/vx_import_operation.h"
#include "import/sources/vx_sources.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/block_operation.h"
#include "platform/kit/file_types.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/serial_queue.h"
#include "uikit/localize.h"

#include <QFileInfo>
#include <malloc.h>

#include <deque>
#include <thread>

namespace qd {

namespace {

// Log text: paths as they stand, URLs as strings. Two paths a.pdf and b.pdf give "(a.pdf, b.pdf)",
// an empty list gives "()".
QString describe(const std::vector<ImportItem>& items) {
  QStringList texts;
  for (const ImportItem& item : items) {
    const auto* path = std::get_if<QString>(&item);
    texts << (path ? *path : std::get<QUrl>(item).toString());
  }
  return QStringLiteral("(") + texts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

}  // namespace

VXImport::VXImport()
    : importQueue_(QStringLiteral("import"), {.maxConcurrent = 1, .startSuspended = true}),
      readingQueue_(QStringLiteral("import reading"), {.maxConcurrent = 1}) {
  // As the import threads run out of work, before the last import counts as finished, they
  // let go of their script engines (megabytes of heap each) and hand back what the batch
  // freed (pages, PDFs, images), which their allocator arenas would keep resident.
  importQueue_.setIdleWorkerHandler([] {
    releaseThreadScripts();
    malloc_trim(0);
  });
  // The count is posted rather than handled in place, because progressMax_ and the undo manager
  // belong to the main thread. The weak reference is tested there, when the block runs, not when
  // it is posted.
  importQueue_.setOperationCountHandler([this, alive = std::weak_ptr<int>(alive_)](int count) {
    postToMain([this, alive, count] {
      if (!alive.expired()) updateOperationCount(count);
    });
  });
}

void VXImport::updateOperationCount(int count) {
  VXUndoManager* undo = nullptr;
  if (std::shared_ptr<VXLedraLibrary> library = this->library(); library && library->moc())
    undo = library->moc()->undoManager();
  // progressMax_ still holds the state before this count, so 0 means the queue was empty until
  // now. The test has to come before the next line raises it.
  if (count > 0 && progressMax_ == 0 && undo && !undo->isLongGroupActive()) undo->beginLongGroup();
  // Counts of 1, 3, 2, 0 give a maximum of 1, 3, 3, 0 and a value of 0, 0, 1, 0. A count that
  // climbs past the old maximum, say from 2 to 4, sets the value back to 0.
  progressMax_ = count == 0 ? 0 : std::max(progressMax_, count);
  const int value = progressMax_ - count;
  if (count == 0 && undo && undo->isLongGroupActive()) undo->endLongGroup();
  postInterfaceNotification(kShouldUpdateProgressUINotification,
                            Value{{QStringLiteral("max"), Value(int64_t(progressMax_))},
                                  {QStringLiteral("value"), Value(int64_t(value))}});
}

VXImport::~VXImport() {
  // The handler captures this, so it is taken off before the members are destroyed.
  importQueue_.setOperationCountHandler(nullptr);
  QD_SOFT_ASSERT(!!(!importQueue_.operationCount()));
  setLibrary(nullptr);
}

void VXImport::registerWithLibraries() {
  // The static's initialiser runs once per process, so a repeated call does not register the
  // factories again.
  static const bool registered = [] {
    VXLedraLibraryBase::registerModuleFactory([] { return std::make_shared<VXImport>(); });
    VXSources::registerWithLibraries();
    return true;
  }();
  (void)registered;
}

std::shared_ptr<VXImport> VXImport::of(const VXLedraLibrary& library) {
  for (const std::shared_ptr<VXLedraUtil>& module : library.modules()) {
    if (auto import = std::dynamic_pointer_cast<VXImport>(module)) return import;
  }
  return nullptr;
}

void VXImport::libraryWillClose() {
  LumoLogger::log().trace(QStringLiteral("Stop imports before close %1").arg(importQueue_.name()));
  // The reading queues nothing more; the batches it waits for end cancelled, and so does it.
  stopReading();
  importQueue_.cancelAllAndWait();
  readingQueue_.cancelAllAndWait();
}

void VXImport::stopReading() {
  {
    // The lock closes the gap between the reader's test of stopped_ and its queueing. After this
    // block a stream batch is either in importQueue_ already, where the caller's cancel reaches
    // it, or is never queued. stopped_ is not reset afterwards.
    std::lock_guard lock(stopMutex_);
    stopped_ = true;
  }
  // A read already under way learns of the stop through its callback, which answers false once
  // stopped_ is set.
  readingQueue_.cancelAllOperations();
}

// Cancels without waiting, unlike libraryWillClose: operations may still be running on return.
void VXImport::removeObservers() {
  stopReading();
  importQueue_.cancelAllOperations();
}

void VXImport::configure() {
  std::weak_ptr<int> alive = alive_;
  // The operation merely posts the set-up and can finish before it has run, so imports behind it
  // may start while the limit is still one.
  auto setUp = std::make_shared<BlockOperation>([this, alive] {
    postToMain([this, alive] {
      if (alive.expired()) return;
      LumoLogger::log().info(QStringLiteral("Start Source Tracking Setup"));
      if (std::shared_ptr<VXLedraLibrary> library = this->library(); library && library->moc())
        if (VXUndoManager* undo = library->moc()->undoManager()) undo->removeAllActions();
      importQueue_.setMaxConcurrent(importsSideBySide());
      if (std::shared_ptr<VXLedraLibrary> library = this->library())
        if (std::shared_ptr<VXSources> sources = VXSources::of(*library)) sources->startAll();
      LumoLogger::log().info(QStringLiteral("Finished Source Tracking Setup"));
    });
  });
  importQueue_.addOperation(setUp);
}

void VXImport::kickOffImports() {
  if (importQueue_.isSuspended()) importQueue_.resume();
}

void VXImport::addOperation(std::shared_ptr<Operation> operation, const VXImportSessionPtr& session) {
  // addImportWithJSON passes on what the batcher's finish returns without testing it, so null has
  // to be accepted here.
  if (!operation) return;
  if (session) {
    if (std::shared_ptr<Operation> completion = session->completionOperation()) completion->addDependency(operation);
  }
  importQueue_.addOperation(std::move(operation));
}

void VXImport::addImportFromURL(const QUrl& url, const VXImportSessionPtr& session) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library) {
    LumoLogger::log().warn(QStringLiteral("Invalid import from URL %1").arg(url.toString()));
    return;
  }
  // The operation holds the library weakly and gives up if it is gone by the time it runs.
  auto operation = std::make_shared<VXImportOperation>(library, session);
  operation->setURL(url);
  addOperation(operation, session);
}

void VXImport::addImportFromURL(const QUrl& url, const VXImportSessionPtr& session, ObjectId existing) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library) {
    LumoLogger::log().warn(QStringLiteral("Invalid import from URL %1").arg(url.toString()));
    return;
  }
  auto operation = std::make_shared<VXImportOperation>(library, session);
  // With an existing id the operation loads that record instead of making one, skips the duplicate
  // check and does not populate it with recognised values.
  operation->setURL(url, existing);
  importQueue_.addOperation(operation);
}

void VXImport::addImportWithData(const QByteArray& data, const QString& type, const VXImportSessionPtr& session) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library) {
    LumoLogger::log().warn(QStringLiteral("Invalid import with data for uti %1").arg(type));
    return;
  }
  auto operation = std::make_shared<VXImportOperation>(library, session);
  // The operation uses the bytes only if both data and type are non-empty. Otherwise it falls back
  // to its URL, which is unset here, and fails as an unsupported type.
  operation->setImportData(data, type);
  addOperation(operation, session);
}

namespace {

// The document objects of a JSON value in order, nested arrays flattened, moved out of it;
// anything else is logged.
void collectJSONObjects(Value& json, std::vector<Value>& objects) {
  // An array of A, an array holding B, and the number 7 yields A and B in that order, and 7 is
  // logged.
  if (json.isArray()) {
    for (Value& element : json.mutableArray()) collectJSONObjects(element, objects);
  } else if (json.isObject()) {
    objects.push_back(std::move(json));
  } else {
    LumoLogger::log().warn(QStringLiteral("Unexpected JSON object to import %1").arg(stableJSONString(json).left(200)));
  }
}

}  // namespace

void VXImport::addImportWithJSON(Value json, const VXImportSessionPtr& session) {
  std::vector<Value> objects;
  collectJSONObjects(json, objects);
  JSONDocumentBatcher batcher(library(), session);
  for (Value& object : objects)
    if (std::shared_ptr<JSONDocumentImportOperation> batch = batcher.add(std::move(object)))
      addOperation(std::move(batch), session);
  // add hands back a batch only at times; what is left over comes out of finish, and without this
  // call those objects would be lost.
  addOperation(batcher.finish(), session);
}

void VXImport::addImportWithJSONStream(JSONObjectSource read, const VXImportSessionPtr& session) {
  // Enough batches ahead that the workers never wait for the reading; few enough that the
  // objects held stay a few megabytes.
  constexpr size_t kBatchesAhead = 4;
  auto reading = std::make_shared<BlockOperation>([this, library = std::weak_ptr(library()), session,
                                                    read = std::move(read)] {
    JSONDocumentBatcher batcher(library, session);
    std::deque<std::shared_ptr<Operation>> ahead;
    const auto queue = [&](std::shared_ptr<JSONDocumentImportOperation> batch) {
      if (!batch) return;
      // With four batches ahead, the fifth waits for the oldest to finish. The wait comes before
      // the lock is taken: holding stopMutex_ here would block stopReading, and the close could
      // not go on to cancel the very batch being waited for.
      for (; ahead.size() >= kBatchesAhead; ahead.pop_front()) ahead.front()->waitUntilFinished();
      // Checked and queued in one step: a batch queued after the close cancelled the queue
      // would run on a closing library.
      std::lock_guard lock(stopMutex_);
      if (stopped_) return;
      // Remembered before it is queued, since the next line moves the pointer away.
      ahead.push_back(batch);
      importQueue_.addOperation(std::move(batch));
    };
    read([&](Value object) {
      queue(batcher.add(std::move(object)));
      return !stopped_;
    });
    queue(batcher.finish());
    // The session's completion depends on the reading alone, not on the batches, so the reading
    // must not end before they do.
    for (const std::shared_ptr<Operation>& batch : ahead) batch->waitUntilFinished();
  });
  // Tied now, while the session has its completion set; by the time the reading starts it may have
  // been cleared.
  if (session)
    if (std::shared_ptr<Operation> completion = session->completionOperation()) completion->addDependency(reading);
  readingQueue_.addOperation(std::move(reading));
}

// A file that cannot be read or parsed imports nothing and is named among the batch's
// failures, rather than vanishing without a word.
void VXImport::importJSONFile(const QString& path, const VXImportSessionPtr& session) {
  FileReadError readError;
  const std::optional<QByteArray> bytes = readWholeFile(path, &readError);
  JSONParseError parseError;
  const std::optional<Value> json = bytes ? parseJSON(*bytes, &parseError) : std::nullopt;
  if (!json) {
    // An unreadable file gives the system's reason, a malformed one the parser's message with the
    // byte offset.
    const QString reason = bytes ? QStringLiteral("%1 (byte %2)").arg(parseError.message).arg(parseError.offset)
                                 : readError.message;
    // The session is not null here, as importFiles makes one when it is given none.
    session->addErrorMessage(QStringLiteral("%1: %2").arg(
        QFileInfo(path).fileName(), localize(QStringLiteral("The file could not be read as JSON: %1")).arg(reason)));
    return;
  }
  addImportWithJSON(*json, session);
}

void VXImport::importFiles(const std::vector<ImportItem>& items, VXImportSessionPtr session,
                           std::function<void()> completion) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library) {
    LumoLogger::log().warn(QStringLiteral("Invalid import files %1").arg(describe(items)));
    return;
  }
  // From here on a session without a source ID stands for a batch the user started, one with an ID
  // for a watched folder's.
  if (!session) {
    session = std::make_shared<VXImportSession>();
    session->setManualMode(true);
  }
  if (!session->sourceID())
    postToMain([] { NotificationCenter::defaultCenter().post(kShouldSelectTreeNodeNotification, nullptr,
                                                              {{QStringLiteral("object"), "filter/recent"}}); });
  const ImportCandidates candidates = importCandidates(items);
  // Comes before the empty check, so folders are offered even if they hold nothing to import.
  if (!session->sourceID())
    if (std::shared_ptr<VXSources> sources = VXSources::of(*library)) sources->offerToWatchFolders(candidates.expandedFolders);
  if (candidates.items.empty()) return;
  LumoLogger::log().trace(QStringLiteral("Candidates for import: %1").arg(describe(candidates.items)));

  std::weak_ptr<int> alive = alive_;
  auto done = std::make_shared<BlockOperation>([this, alive, session, completion] {
    postToMain([this, alive, session, completion] {
      if (alive.expired()) return;
      // Fetched anew, since the library may have gone while the batch ran. The completion is
      // called even then, without a save.
      std::shared_ptr<VXLedraLibrary> library = this->library();
      if (!session->sourceID()) {
        if (std::optional<ImportFailureSummary> summary =
                importFailureSummary(session->errorMessages(), session->duplicateMessages()))
          alertWithMessage(summary->message, summary->information);
      }
      if (library) library->saveDocument();
      if (completion) completion();
    });
  });
  // Set for the length of the loop, so that addOperation makes it depend on the operations queued
  // below.
  session->setCompletionOperation(done);
  for (const ImportItem& item : candidates.items) {
    QUrl url;
    if (const auto* path = std::get_if<QString>(&item)) {
      if (path->isEmpty()) continue;
      url = qyFileURL(*path);
    } else {
      url = std::get<QUrl>(item);
    }
    // JSON never reaches addImportFromURL: in a watched folder's batch it is passed over.
    if (url.isLocalFile() && vxIsFileOfTypes(url.toLocalFile(), {QStringLiteral("application/json")})) {
      if (!session->sourceID()) importJSONFile(url.toLocalFile(), session);
      continue;
    }
    addImportFromURL(url, session);
  }
  // Queued after the loop, when its dependencies are complete; queued earlier, it could run
  // between two files. If the loop queued nothing it has none, and still saves and calls
  // completion.
  importQueue_.addOperation(done);
  // Cleared so that later imports with the same session do not add dependencies to an operation
  // already queued.
  session->setCompletionOperation(nullptr);
}

// Builds the operation only; setting it on the session and queueing it are left to the caller. The
// session must not be null.
std::shared_ptr<Operation> VXImport::defaultCompletionOperation(const VXImportSessionPtr& session) {
  std::weak_ptr<int> alive = alive_;
  return std::make_shared<BlockOperation>([this, alive, session] {
    postToMain([this, alive, session] {
      if (alive.expired() || !library() || !library()->moc()) return;
      // Without userNotify, a summary appears only for a watched folder that imported something: a
      // source ID with 0 imports stays silent, with 1 it reports, and a session without a source
      // ID stays silent.
      if (!session->userNotify() && !(session->importCount() >= 1 && session->sourceID())) return;
      LumoLogger::log().info(QStringLiteral("%1 ledra imported").arg(session->importCount()));
      deliverImportSummary(*session, *library()->moc());
    });
  });
}

bool VXImport::stopAllWithCompletionBlock(std::function<void()> completion) {
  LumoLogger::log().trace(QStringLiteral("Stop all imports %1").arg(importQueue_.name()));
  importQueue_.cancelAllOperations();
  if (completion) {
    // Imports hand steps to the main thread and wait for them, so a caller blocking there could
    // hold up the queue it waits for. The function returns true at once, while operations may
    // still be ending.
    std::thread([this, alive = std::weak_ptr<int>(alive_), completion = std::move(completion)] {
      if (!alive.expired()) importQueue_.waitUntilAllOperationsAreFinished();
      completion();
    }).detach();
  }
  return true;
}

void VXImport::alertWithMessage(const QString& message, const QString& information) {
  // Without a handler the text goes to the log, so failures still leave a trace.
  if (alertHandler_) {
    alertHandler_(message, information);
    return;
  }
  LumoLogger::log().warn(message + QLatin1Char('\n') + information);
}

}  // namespace qd
