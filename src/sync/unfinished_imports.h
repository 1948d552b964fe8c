// The documents this device is importing, kept in its local storage folder: an import notes
// a document's uid before it marks the document busy, so a busy document that another
// device is still importing (busy because its change log said so) is told apart from one
// this device left busy when an import of its own was cut short.
//
// The note is one uid a line, appended and synced before the busy state is saved. It is read
// and emptied when the library opens (resetUnfinishedImports), when no import of this
// opening runs yet: a document of the note that is busy then was left so by this device. A
// line cut short by a crash is no uid and is ignored.
//
// Thread-safe: imports run on their own queues.

#ifndef QUILLDESK_SYNC_UNFINISHED_IMPORTS_H_
#define QUILLDESK_SYNC_UNFINISHED_IMPORTS_H_

#include <QSet>
#include <QString>

#include "platform/store/object_context.h"

#include <mutex>

namespace qd {

class UnfinishedImports {
 public:
  // The note in that local storage folder (the file need not exist).
  explicit UnfinishedImports(const QString& localStorageFolder);

  // Notes uid durably; false, logged, when the note cannot be written.
  bool add(const QString& uid);
  // The uids noted since the note was last emptied.
  QSet<QString> uids() const;
  // Empties the note.
  void clear();

 private:
  const QString path_;
  mutable std::mutex mutex_;  // one writer of the file at a time
};

// Moves the documents of the note that are still busy to the trash (busy cleared, archived
// set; one save) and empties the note once the store holds that. Busy documents of other
// devices' imports stay as they are until their device finishes them. On the context's queue.
void resetUnfinishedImports(ObjectContext& moc, UnfinishedImports& unfinished);

}  // namespace qd

#endif  // QUILLDESK_SYNC_UNFINISHED_IMPORTS_H_
