// The first transaction file of a new library: its initial records (the shared settings
// record and the creating machine's per-device record), stored as file 0 of a client id
// used for that file only. Every device, the creating one included, later reads it like any
// other client's file and so creates the records in its local store.

#ifndef QUILLDESK_SYNC_INITIAL_CHANGES_H_
#define QUILLDESK_SYNC_INITIAL_CHANGES_H_

#include "platform/kit/value.h"

#include <QString>
#include <QUrl>

namespace qd {

// Writes transactions/<localClientId>/1/0.dat below the package url (replacing a file
// already there). Each object of changes is completed where it lacks a value of the right
// kind: "_v" 0 (an integer), "_id" a new uid (a text), "_deleted" false (a Boolean),
// "created" now in whole seconds (an integer); other elements are dropped. A failure is
// logged as "Error writing changes: ..." and leaves no file. workspaceId is not used in
// the path or the content.
void transactionWriteInitalChanges(const QUrl& url, const QString& workspaceId, const QString& localClientId,
                                   const ValueArray& changes);

}  // namespace qd

#endif  // QUILLDESK_SYNC_INITIAL_CHANGES_H_
