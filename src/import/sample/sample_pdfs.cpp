/*
 * Gives the documents of a sample library their rendered PDFs, and can open such a library without
 * a window and wait for them. On opening, addObservers() reads the marker file and builds one
 * FakePdfOperation per entry plus a completion that depends on them; these join the import queue
 * after a first block has run there. The completion posts finishFilling() to the main thread,
 * which zeroes the counter behind pending(), saves the library and notifies.
 * openFilledSampleLibrary() drives the same path from a local event loop.
 */
#include "import/sample/sample_pdfs.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <atomic>

#include "foundation/json.h"
#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "import/js/javascript_einvoice_api.h"
#include "import/js/thread_scripts.h"
#include "import/module/vx_import.h"
#include "import/sample/sample_library.h"
#include "library/vx_ledra_library.h"
#include "library/window/library_window_document.h"
#include "model/document_schema.h"
#include "model/record_lookup.h"
#include "platform/kit/block_operation.h"
#include "platform/kit/notification_center.h"
#include "platform/store/context_operations.h"

namespace qd {

namespace {

// The first sync round of a big sample library and its PDFs take seconds; a minute each
// is far beyond any that works.
constexpr int kHeadlessWaitMilliseconds = 10 * 60 * 1000;

// One PDF of a sample library: rendered, stored as the document's main asset and saved into
// the library's main context.
class FakePdfOperation : public Operation {
 public:
  FakePdfOperation(std::weak_ptr<VXLedraLibrary> library, Value pdfInfo, std::shared_ptr<std::atomic<int>> ran)
      : library_(std::move(library)), pdfInfo_(std::move(pdfInfo)), ran_(std::move(ran)) {}

 protected:
  void main() override {
    if (isCancelled()) return;
    if (performTask()) ++*ran_;
  }

 private:
  // False when the operation could not do its part (cancelled, library gone).
  bool performTask() {
    // Locked for the whole task, so the library outlives the rendering; an operation still waiting
    // in the queue holds only the weak pointer and does not keep it alive.
    std::shared_ptr<VXLedraLibrary> library = library_.lock();
    if (!library) return false;
    std::unique_ptr<ObjectContext> context;
    // The library's context is reached on the main thread while this worker waits. Without one the
    // child context stays null and the entry is not counted.
    runOnMainAndWait([&] {
      if (library->moc()) context = library->moc()->newChildContext();
    });
    if (!context) return false;
    const Value& id = pdfInfo_[QStringLiteral("id")];
    std::shared_ptr<DocumentSchema> doc;
    context->performAndWait([&] {
      if (id.isString()) doc = fetchRecord<DocumentSchema>(id.toString(), context.get());
    });
    // An entry without document adds nothing; a document with a file keeps it.
    bool due = false;
    context->performAndWait([&] { due = doc && !doc->qyAsset(); });
    if (!due) return true;
    std::optional<QByteArray> pdf = threadEInvoiceScript().pdfFromJson(pdfInfo_);
    // Cancelled during the rendering: nothing is stored and the entry stays uncounted, so the
    // marker survives for the next opening. An entry the script cannot render, by contrast, counts
    // as done and does not hold the marker back.
    if (isCancelled()) return false;
    if (!pdf) return true;
    context->performAndWait([&] {
      doc->qyAssetSetWithData(*pdf, QStringLiteral("fake.pdf"), QStringLiteral("application/pdf"));
      context->processPendingChanges();
      if (std::optional<StoreError> error = context->save())
        LumoLogger::log().warn(QStringLiteral("Error saving privateMoc: ") + error->message);
    });
    return true;
  }

  std::weak_ptr<VXLedraLibrary> library_;
  Value pdfInfo_;
  std::shared_ptr<std::atomic<int>> ran_;
};

// The counter goes to zero first, even when the library is gone, so that whoever receives the
// notification already sees pending() false. The save comes before the notification for the same
// reason: its receivers find the PDFs saved.
void finishFilling(const std::shared_ptr<int>& remaining, const std::weak_ptr<VXLedraLibrary>& weakLibrary) {
  *remaining = 0;
  std::shared_ptr<VXLedraLibrary> library = weakLibrary.lock();
  if (!library) return;
  library->saveDocument();
  NotificationCenter::defaultCenter().post(kSamplePdfsDidFinishNotification, library.get());
}

}  // namespace

// Detached here because virtual calls made by setLibrary() still reach this class's overrides;
// from the base destructor they no longer would.
SamplePdfMaker::~SamplePdfMaker() { setLibrary(nullptr); }

void SamplePdfMaker::registerWithLibraries() {
  // The static initialiser runs once per process, so repeated calls do not register a second
  // factory and give a library two makers.
  static const bool registered = [] {
    VXLedraLibraryBase::registerModuleFactory([] { return std::make_shared<SamplePdfMaker>(); });
    return true;
  }();
  (void)registered;
}

std::shared_ptr<SamplePdfMaker> SamplePdfMaker::of(const VXLedraLibrary& library) {
  for (const std::shared_ptr<VXLedraUtil>& module : library.modules()) {
    if (auto maker = std::dynamic_pointer_cast<SamplePdfMaker>(module)) return maker;
  }
  return nullptr;
}

void SamplePdfMaker::addObservers() {
  if (std::shared_ptr<VXLedraLibrary> opened = library()) createFakePDFFiles(opened);
}

void SamplePdfMaker::removeObservers() {
  // Posted work of this opening finds the counter of a library that is gone.
  *remaining_ = 0;
  // A new counter instead of the old one reused: a finishFilling() still posted from the last
  // opening then zeroes its own counter and not, say, the 12 that a new opening has just set.
  remaining_ = std::make_shared<int>(0);
}

void SamplePdfMaker::createFakePDFFiles(const std::shared_ptr<VXLedraLibrary>& library) {
  if (library->fileURL().isEmpty()) return;
  const QString marker = QDir(library->fileURL().toLocalFile()).filePath(kFakeDataFileName);
  QFile file(marker);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
  // A marker that cannot be read stays, for the next opening to try again.
  const std::optional<Value> answer = parseJSON(file.readAll());
  // The returns up to here leave the counter at zero, so pending() is false and nobody waits for
  // work that was not queued.
  if (!answer || !answer->isObject() || !(*answer)[QStringLiteral("pdf")].isArray()) return;
  const ValueArray& entries = (*answer)[QStringLiteral("pdf")].toArray();
  LumoLogger::log().debug(Value(entries));
  std::shared_ptr<VXImport> import = VXImport::of(*library);
  // An empty list is finished work and its marker goes; a missing import module is not, so there
  // the marker stays.
  if (entries.empty() || !import) {
    if (!import) LumoLogger::log().warn(QStringLiteral("No import module: the sample PDFs are not made"));
    if (entries.empty()) QFile::remove(marker);
    return;
  }

  *remaining_ = static_cast<int>(entries.size());
  // Shared by the operations and the completion, and atomic because the operations count from
  // several threads.
  auto ran = std::make_shared<std::atomic<int>>(0);
  std::weak_ptr<VXLedraLibrary> weakLibrary = library;
  std::vector<std::shared_ptr<Operation>> operations;
  for (const Value& entry : entries) operations.push_back(std::make_shared<FakePdfOperation>(weakLibrary, entry, ran));
  // Only when every operation did its part is the marker gone; a close cancels this.
  auto completion = std::make_shared<BlockOperation>([marker, ran, total = static_cast<int>(entries.size()),
                                                      remaining = remaining_, weakLibrary] {
    // With 3 entries of which one was cancelled, ran is 2 and the file stays; the next opening
    // then skips the two documents that already have their PDF.
    if (ran->load() == total) QFile::remove(marker);
    // The counter belongs to the main thread, hence the post. The lambda carries the counter of
    // its own opening, not whatever remaining_ points to by then.
    postToMain([remaining, weakLibrary] { finishFilling(remaining, weakLibrary); });
  });
  for (const std::shared_ptr<Operation>& operation : operations) completion->addDependency(operation);
  // Queued from the queue's first run on, behind its set-up, so that they run side by side
  // rather than one at a time while the queue is still being configured.
  std::weak_ptr<VXImport> weakImport = import;
  import->importQueue().addOperation(std::make_shared<BlockOperation>([weakImport, operations, completion] {
    postToMain([weakImport, operations, completion] {
      // The module may have gone between the queue's block and this one; then nothing is queued
      // and the marker stays.
      std::shared_ptr<VXImport> module = weakImport.lock();
      if (!module) return;
      for (const std::shared_ptr<Operation>& operation : operations) module->importQueue().addOperation(operation);
      module->importQueue().addOperation(completion);
    });
  }));
}

std::shared_ptr<VXLedraLibrary> openFilledSampleLibrary(const QUrl& url, QString* error) {
  // Both modules must be registered before the library is created and read, since registration
  // reaches only libraries opened afterwards.
  VXImport::registerWithLibraries();
  SamplePdfMaker::registerWithLibraries();
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
  bool synced = false;
  QEventLoop loop;
  auto& center = NotificationCenter::defaultCenter();
  auto firstSync = center.addObserver(kLibraryDidFinishFirstSyncNotification, nullptr, [&](const Notification&) {
    synced = true;
    loop.quit();
  });
  auto filled = center.addObserver(kSamplePdfsDidFinishNotification, nullptr, [&](const Notification&) { loop.quit(); });
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  // The observers capture locals of this function by reference, so they must be removed before it
  // returns. Each return from here on goes through finish(), which also closes the library on
  // failure.
  auto finish = [&](const QString& failure) {
    center.removeObserver(firstSync);
    center.removeObserver(filled);
    if (failure.isEmpty()) return library;
    if (error) *error = failure;
    library->close();
    return std::shared_ptr<VXLedraLibrary>();
  };

  if (std::optional<DocumentReadError> failure = library->read(url))
    return finish(QStringLiteral("cannot be opened (%1)").arg(documentReadErrorName(*failure)));
  limit.start(kHeadlessWaitMilliseconds);
  // The first sync may be announced while read() is still running. A quit() before exec() has no
  // effect, so without this check the loop would sit until the time limit.
  if (!synced) loop.exec();
  if (!synced) return finish(QStringLiteral("its records were not read in time"));
  std::shared_ptr<VXImport> import = VXImport::of(*library);
  std::shared_ptr<SamplePdfMaker> maker = SamplePdfMaker::of(*library);
  if (!import || !maker) return finish(QStringLiteral("has no import module"));
  import->configure();
  import->kickOffImports();
  // Restarted so that the PDFs get a full limit of their own. The loop below goes back to waiting
  // after a quit that left work pending, and ends once the single-shot timer has fired and is no
  // longer active.
  limit.start(kHeadlessWaitMilliseconds);
  while (maker->pending() && limit.isActive()) loop.exec();
  if (maker->pending()) return finish(QStringLiteral("its PDFs were not made in time"));
  return finish(QString());
}

// Counts what the library's context holds now. A missing context or a failed count gives 0, so a
// zero does not prove that the library is empty.
SampleLibraryCounts sampleLibraryCounts(VXLedraLibrary& library) {
  SampleLibraryCounts counts;
  ObjectContext* moc = library.moc();
  if (!moc) return counts;
  StoreError error;
  FetchRequest all{QString(DocumentSchema::kEntityName)};
  counts.documents = moc->count(all, &error).value_or(0);
  FetchRequest withFile{QString(DocumentSchema::kEntityName)};
  // Matches any document with a main asset, whether or not its file was made here.
  withFile.predicate = Predicate::parse(QStringLiteral("asset != nil")).value();
  counts.pdfs = moc->count(withFile, &error).value_or(0);
  return counts;
}

}  // namespace qd
