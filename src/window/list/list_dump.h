// The document list as the window shows it, as data: what `quilldesk --dump-list` prints.
// Made by the same predicate, model and stored sort order as the list.

#ifndef QUILLDESK_WINDOW_LIST_LIST_DUMP_H_
#define QUILLDESK_WINDOW_LIST_LIST_DUMP_H_

#include <QString>
#include <QStringList>

#include <optional>

namespace qd {

class VXLedraLibrary;

// The uids of the node's list in order; nothing, with the reason in *error, for a node the
// sidebar does not have or a failed fetch. Main thread.
std::optional<QStringList> documentListUids(VXLedraLibrary& library, const QString& nodeUid, QString* error);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_LIST_DUMP_H_
