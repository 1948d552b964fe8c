/*
 * Keeps the uids of running imports in a small text file and uses it to clean up after an import
 * that was cut short. add() appends a line, uids() parses the file into a set and clear() deletes
 * it, all under one mutex, so threads sharing the object do not overlap. resetUnfinishedImports()
 * reads the note, changes the documents, saves, and clears last, so that a failed save leaves the
 * uids for another try.
 */
#include "sync/unfinished_imports.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "model/document_schema.h"
#include "platform/kit/atomic_file.h"
#include "platform/store/context_operations.h"
#include "sync/local_storage.h"

namespace qd {
UnfinishedImports::UnfinishedImports(const QString& localStorageFolder)
    : path_(QDir(localStorageFolder).filePath(kUnfinishedImportsFileName)) {}

bool UnfinishedImports::add(const QString& uid) {
  const QByteArray line = uid.toUtf8() + '\n';
  std::lock_guard lock(mutex_);
  const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // The && chain stops at the first failure: a partial write counts as one, and fsync runs only
  // after the whole line went out.
  bool written = fd >= 0 && ::write(fd, line.constData(), line.size()) == line.size() && ::fsync(fd) == 0;
  // close() can still report a write error, so its failure also turns the result to false.
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) LumoLogger::log().error(QStringLiteral("#import cannot note the unfinished import in ") + path_);
  return written;
}

QSet<QString> UnfinishedImports::uids() const {
  std::lock_guard lock(mutex_);
  QSet<QString> uids;
  const std::optional<QByteArray> bytes = readWholeFile(path_);
  if (!bytes) return uids;
  for (const QByteArray& line : bytes->split('\n')) {
    const QString uid = QString::fromUtf8(line);
    if (isUid(uid)) uids.insert(uid);
  }
  return uids;
}

void UnfinishedImports::clear() {
  std::lock_guard lock(mutex_);
  // Deleting is enough, since add() creates the file again through O_CREAT.
  QFile::remove(path_);
}

void resetUnfinishedImports(ObjectContext& moc, UnfinishedImports& unfinished) {
  const QSet<QString> own = unfinished.uids();
  if (own.isEmpty()) return;
  // Stays false when no noted document is still busy; the note is then dropped without a save.
  bool reset = false;
  // By the noted uids, which the store finds by its uid index: a scan for busy documents
  // would read every row of the library at every opening after an import.
  const Predicate ofTheNote = Predicate::format(QStringLiteral("busy == TRUE AND uid IN %@"),
                                                {Value(ValueArray(own.begin(), own.end()))});
  const std::optional<std::vector<RecordPtr>> busy = qyFetchReadingAll(moc, DocumentSchema::kEntityName, ofTheNote);
  for (const RecordPtr& document : busy.value_or(std::vector<RecordPtr>())) {
    document->setValue(QStringLiteral("busy"), Value(false));
    document->setValue(QStringLiteral("archived"), Value(true));
    reset = true;
  }
  // The note is emptied only once the store holds the reset.
  if (!reset || qySaveAndHandleError(moc)) unfinished.clear();
}

}  // namespace qd
