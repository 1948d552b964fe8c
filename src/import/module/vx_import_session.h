// VXImportSession: one user action's batch of imports (a drop, a paste, a command, one pass
// of a watched folder). Every import of the batch holds the same session; its creation date
// becomes the group date of every document imported in it, and it collects what the batch
// produced (a count and the failure lines) for the completion that ends the batch.
//
// Configured by its creator before the first import is queued; afterwards any thread may
// read it and import operations add to it concurrently, so every member is guarded.

#ifndef QUILLDESK_IMPORT_MODULE_VX_IMPORT_SESSION_H_
#define QUILLDESK_IMPORT_MODULE_VX_IMPORT_SESSION_H_

#include "platform/kit/operation.h"
#include "platform/store/object_id.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace qd {

class VXImportSession {
 public:
  VXImportSession();

  // The identity of the batch, to the millisecond: two sessions of one second are two batches.
  const QDateTime& date() const { return date_; }

  bool userNotify() const { return userNotify_; }
  void setUserNotify(bool notify) { userNotify_ = notify; }
  // The watched folder that started the batch; none for every other import.
  std::optional<ObjectId> sourceID() const;
  void setSourceID(std::optional<ObjectId> id);

  int64_t importCount() const { return importCount_.load(); }
  // One indivisible step, since several imports of a session finish side by side.
  void addImported() { importCount_.fetch_add(1); }

  // Imported documents that came in without some value their source held; the count after
  // this one is added.
  int64_t documentsWithValuesLeftOut() const { return valuesLeftOut_.load(); }
  int64_t addDocumentWithValuesLeftOut() { return valuesLeftOut_.fetch_add(1) + 1; }

  // One line "title: message" per failed import.
  QStringList errorMessages() const;
  void addErrorMessage(const QString& line);

  // One line "title: Already in the library as “...”" per item the library had already.
  QStringList duplicateMessages() const;
  void addDuplicateMessage(const QString& line);

  // One line per thing an item came in without (a value of the wrong form, say): told with
  // the batch's result, as the failures are. The log file keeps these lines too.
  QStringList warningMessages() const;
  void addWarningMessage(const QString& line);

  // The name of the item an import of the session began last, for a progress line.
  QString currentItem() const;
  void setCurrentItem(const QString& name);

  std::optional<QString> notes() const;
  void setNotes(const std::optional<QString>& notes);

  // While set, every operation added for this session becomes its dependency.
  std::shared_ptr<Operation> completionOperation() const;
  void setCompletionOperation(std::shared_ptr<Operation> operation);

  bool deleteAfterImport() const { return deleteAfterImport_; }
  void setDeleteAfterImport(bool value) { deleteAfterImport_ = value; }
  // One source file that goes once imported, while the others of the batch stay.
  void addPathToRemoveAfterImport(const QString& path);
  // Whether the source file at path goes once imported: all do after setDeleteAfterImport.
  bool removesAfterImport(const QString& path) const;
  bool selectAfterImport() const { return selectAfterImport_; }
  void setSelectAfterImport(bool value) { selectAfterImport_ = value; }
  // Without a keyboard to read (a headless run, a background thread) this stays no.
  bool isAltMode() const { return altMode_; }
  void setAltMode(bool value) { altMode_ = value; }
  bool isManualMode() const { return manualMode_; }
  void setManualMode(bool value) { manualMode_ = value; }

 private:
  const QDateTime date_;
  std::atomic<bool> userNotify_ = false;
  std::atomic<int64_t> importCount_ = 0;
  std::atomic<int64_t> valuesLeftOut_ = 0;
  std::atomic<bool> deleteAfterImport_ = false;
  std::atomic<bool> selectAfterImport_ = false;
  std::atomic<bool> altMode_ = false;
  std::atomic<bool> manualMode_ = false;
  mutable std::mutex mutex_;
  std::optional<ObjectId> sourceID_;  // GUARDED_BY(mutex_)
  QStringList errorMessages_;         // GUARDED_BY(mutex_)
  QStringList duplicateMessages_;     // GUARDED_BY(mutex_)
  QStringList warningMessages_;       // GUARDED_BY(mutex_)
  std::optional<QString> notes_;      // GUARDED_BY(mutex_)
  QString currentItem_;               // GUARDED_BY(mutex_)
  QStringList pathsToRemove_;         // GUARDED_BY(mutex_)
  std::shared_ptr<Operation> completionOperation_;  // GUARDED_BY(mutex_)
};

using VXImportSessionPtr = std::shared_ptr<VXImportSession>;

// The text of the alert that ends a batch with failures: "N entries failed to import." and
// the first ten lines, then those of the duplicates, joined by line breaks. With duplicates
// only: "N entries are already in the library." and their lines. None without either.
struct ImportFailureSummary {
  QString message;
  QString information;
};
std::optional<ImportFailureSummary> importFailureSummary(const QStringList& errorMessages,
                                                         const QStringList& duplicateMessages = {});

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_VX_IMPORT_SESSION_H_
