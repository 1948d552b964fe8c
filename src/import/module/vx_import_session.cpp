/*
 * Keeps the shared state of a batch behind one mutex and turns its collected lines into the text
 * of a closing alert. Each accessor here holds the lock for a single read or write, so two calls
 * in a row are not one atomic step. The summary function takes no lock and works on the lists it
 * is handed.
 */
#include "import/module/vx_import_session.h"

#include <QDir>

namespace qd {

namespace {
constexpr int kListedFailuresAtMost = 10;
}

// The date is const and taken once here, so all holders of the session read the same value without
// the lock.
VXImportSession::VXImportSession() : date_(QDateTime::currentDateTime()) {}

std::optional<ObjectId> VXImportSession::sourceID() const {
  std::lock_guard lock(mutex_);
  return sourceID_;
}

void VXImportSession::setSourceID(std::optional<ObjectId> id) {
  std::lock_guard lock(mutex_);
  sourceID_ = id;
}

// The returned list is made while the lock is held, so a caller can walk it while other imports
// append.
QStringList VXImportSession::errorMessages() const {
  std::lock_guard lock(mutex_);
  return errorMessages_;
}

void VXImportSession::addPathToRemoveAfterImport(const QString& path) {
  std::lock_guard lock(mutex_);
  // Cleaned here and again at lookup, so "/in/./a.pdf" matches "/in/a.pdf"; links are not
  // resolved.
  pathsToRemove_.append(QDir::cleanPath(path));
}

bool VXImportSession::removesAfterImport(const QString& path) const {
  if (deleteAfterImport_) return true;
  std::lock_guard lock(mutex_);
  return pathsToRemove_.contains(QDir::cleanPath(path));
}

void VXImportSession::addErrorMessage(const QString& line) {
  std::lock_guard lock(mutex_);
  errorMessages_.append(line);
}

QStringList VXImportSession::duplicateMessages() const {
  std::lock_guard lock(mutex_);
  return duplicateMessages_;
}

void VXImportSession::addDuplicateMessage(const QString& line) {
  std::lock_guard lock(mutex_);
  duplicateMessages_.append(line);
}

QStringList VXImportSession::warningMessages() const {
  std::lock_guard lock(mutex_);
  return warningMessages_;
}

void VXImportSession::addWarningMessage(const QString& line) {
  std::lock_guard lock(mutex_);
  warningMessages_.append(line);
}

QString VXImportSession::currentItem() const {
  std::lock_guard lock(mutex_);
  return currentItem_;
}

void VXImportSession::setCurrentItem(const QString& name) {
  std::lock_guard lock(mutex_);
  currentItem_ = name;
}

std::optional<QString> VXImportSession::notes() const {
  std::lock_guard lock(mutex_);
  return notes_;
}

void VXImportSession::setNotes(const std::optional<QString>& notes) {
  std::lock_guard lock(mutex_);
  notes_ = notes;
}

std::shared_ptr<Operation> VXImportSession::completionOperation() const {
  std::lock_guard lock(mutex_);
  return completionOperation_;
}

// A null pointer clears it; until then the session shares ownership of the operation.
void VXImportSession::setCompletionOperation(std::shared_ptr<Operation> operation) {
  std::lock_guard lock(mutex_);
  completionOperation_ = std::move(operation);
}

std::optional<ImportFailureSummary> importFailureSummary(const QStringList& errorMessages,
                                                         const QStringList& duplicateMessages) {
  if (errorMessages.isEmpty() && duplicateMessages.isEmpty()) return std::nullopt;
  const QString message = errorMessages.isEmpty()
                              ? QStringLiteral("%1 entries are already in the library.").arg(duplicateMessages.size())
                              : QStringLiteral("%1 entries failed to import.").arg(errorMessages.size());
  // Failures come first and share the limit with duplicates: 8 failures and 5 duplicates list 8
  // and 2, under "8 entries failed to import."
  const QStringList lines = errorMessages + duplicateMessages;
  return ImportFailureSummary{message, lines.mid(0, kListedFailuresAtMost).join(QLatin1Char('\n'))};
}

}  // namespace qd
