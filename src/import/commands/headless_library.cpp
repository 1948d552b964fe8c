/*
 * Gives a command a library to work on and puts it away afterwards. Opening first asks the
 * registered source for a library that is already open and borrows it if the path fits; otherwise
 * it reads the package itself, creating it first if allowed, and waits for sync. Closing saves and
 * syncs in both cases, but only a library opened here is really closed and asked for its unwritten
 * changes. The pointer to the library doubles as the state: once it is null, closing again does
 * nothing.
 */
#include "import/commands/headless_library.h"

#include "library/new_library/create_library.h"
#include "library/new_library/state_create.h"
#include "library/vx_library_controller.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/undo_manager.h"

#include <QFileInfo>

namespace qd {

namespace {

// A function-local static is constructed on first use, so the source can be set without depending
// on the order in which globals are initialised.
HeadlessLibrary::OpenLibrarySource& openLibrarySource() {
  static HeadlessLibrary::OpenLibrarySource source;
  return source;
}

}  // namespace

void HeadlessLibrary::serveOpenLibrary(OpenLibrarySource source) { openLibrarySource() = std::move(source); }

std::unique_ptr<HeadlessLibrary> HeadlessLibrary::open(const QString& given, Missing missing, QTextStream& err) {
  if (std::shared_ptr<VXLedraLibrary> served = openLibrarySource() ? openLibrarySource()() : nullptr) {
    // Canonical paths resolve symbolic links and relative parts, so different spellings of one
    // package compare equal.
    const QString servedPath = QFileInfo(served->fileURL().toLocalFile()).canonicalFilePath();
    if (given.isEmpty() || QFileInfo(given).canonicalFilePath() == servedPath)
      return std::unique_ptr<HeadlessLibrary>(new HeadlessLibrary(std::move(served), true));
  }
  const QString path = given.isEmpty() ? lastUsedLibrary() : given;
  if (path.isEmpty()) {
    err << "no library given and none used yet: name one with --library PKG\n";
    return nullptr;
  }
  // Made absolute because this URL is also stored as the last used library, and a later run may
  // start in another directory.
  const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  if (!QFileInfo::exists(url.toLocalFile())) {
    if (missing == Missing::refuse) {
      err << "no library at " << path << '\n';
      return nullptr;
    }
    StateCreate defaults;
    if (std::optional<QString> failure = createLibraryPackage(url, defaults.currency(), defaults.taxRates())) {
      err << "The library " << path << " could not be made: " << *failure << '\n';
      return nullptr;
    }
  }
  VXImport::registerWithLibraries();
  auto opened = std::unique_ptr<HeadlessLibrary>(new HeadlessLibrary(VXLedraLibrary::create(), false));
  if (std::optional<DocumentReadError> failure = opened->library_->read(url)) {
    err << "The library " << path << " could not be opened: " << documentReadErrorReason(*failure) << " ("
        << documentReadErrorName(*failure) << ")\n";
    // Closed and dropped here so that the destructor finds no library and does not save and sync
    // one that was never read.
    opened->library_->close();
    opened->library_.reset();
    return nullptr;
  }
  if (std::optional<QString> failure = opened->library_->waitForCompleteSync(VXLedraLibrary::commandSyncBound())) {
    err << *failure << '\n';
    return nullptr;
  }
  // No one can undo a command's work; its changes need not be held until it closes.
  if (VXUndoManager* undo = opened->library_->moc()->undoManager()) undo->disableUndoRegistration();
  // Remembered only after reading and syncing succeeded, so a failed opening does not change which
  // library later commands use by default.
  UserDefaults::standard().setValue(kLastOpenDocumentUrlKey, Value(url.toString()));
  return opened;
}

HeadlessLibrary::~HeadlessLibrary() { close(); }

// Closes explicitly, because the count of unwritten changes is known only after that; the
// destructor's own call then has nothing left to do. Unwritten changes replace the given code,
// even a failing one, with 1.
int HeadlessLibrary::finish(int code, QTextStream& err) {
  close();
  if (unwritten_ == 0) return code;
  err << unwritten_ << " changes could not be written to the library package; they are kept on this device and "
      << "written when the package is writable again\n";
  return 1;
}

void HeadlessLibrary::close() {
  if (!library_) return;
  // Imports ask for exchange rates after saving; their answers belong in this run.
  if (!borrowed_ && library_->exchangeModule()) library_->exchangeModule()->waitForRequests(std::chrono::seconds(15));
  library_->saveDocument();
  library_->triggerSync();
  if (borrowed_) {
    library_.reset();
    return;
  }
  library_->close();
  // Has to be read between closing and releasing the library. For a borrowed one the count stays
  // 0.
  unwritten_ = library_->unwrittenChangesAtClose();
  library_.reset();
}

std::shared_ptr<VXImport> HeadlessLibrary::importModule(QTextStream& err) {
  std::shared_ptr<VXImport> import = VXImport::of(*library_);
  if (!import) {
    err << "The library has no import module\n";
    return nullptr;
  }
  // The first sync run, which open() waited for, filled the duplicate cache; a library without
  // sync has it filled here. A window's library keeps its own.
  if (!borrowed_ && !library_->syncObserver()) library_->duplicatesCache().rebuild(*library_->moc());
  return import;
}

QString HeadlessLibrary::lastUsedLibrary() {
  const QUrl last(UserDefaults::standard().stringValue(kLastOpenDocumentUrlKey));
  // A library package is a directory, so a stored path that has gone or is a plain file counts as
  // none.
  return last.isLocalFile() && QFileInfo(last.toLocalFile()).isDir() ? last.toLocalFile() : QString();
}

}  // namespace qd
