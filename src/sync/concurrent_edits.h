// A sync run applies other devices' changes to a private child of the main context and then
// saves them into it. Whatever the user changed on the main context in between (saved or
// not) the run never saw: taken as it stands, the run's copy of such a record would replace
// the edited values and the record's whole per-key history. This device would then keep the
// other device's value while the other device, reading this one's change, took this one's,
// and the two would never meet again.
//
// The policy of the run's context decides such records once more, key by key, with the
// per-key rule (remote_keys.h): the main context's history entry stands as the local one,
// the run's as the incoming one. A key the main context wins keeps its value there (for a
// member of a JSON attribute, its member), and its entry; the history takes every key's
// winning entry, the version the higher of the two. The update date keeps the later one
// unless the run applied it by the rule. Records the main context left alone take the
// run's values unchanged.
//
// Runs on the main context's queue, inside the run's save.

#ifndef QUILLDESK_SYNC_CONCURRENT_EDITS_H_
#define QUILLDESK_SYNC_CONCURRENT_EDITS_H_

#include "platform/store/object_context.h"

#include <QString>

namespace qd {

MergePolicy concurrentEditsPolicy(const QString& localClientId);

}  // namespace qd

#endif  // QUILLDESK_SYNC_CONCURRENT_EDITS_H_
