// The joined titles of a key-list title key (a document's tag titles) as the store keeps them:
// beside the entity's table, a table of each row's joined titles folded as the search folds
// them, written with every save that changes a row's key list or a record of the target
// entity. A search then compares stored texts instead of joining the titles of every row
// anew. Rows whose joined titles are empty have no entry. Internal to the store.

#ifndef QUILLDESK_PLATFORM_STORE_TITLE_LISTS_H_
#define QUILLDESK_PLATFORM_STORE_TITLE_LISTS_H_

#include "platform/store/entity_model.h"

#include <QHash>
#include <QString>

namespace qd {

// "<Entity>_<key>"; its columns are "qd_row" and kTitleListColumn.
QString titleListTableName(const EntityDescription& entity, const QString& key);
inline constexpr const char* kTitleListColumn = "qd_folded";
// The options the stored texts are folded with.
int titleListFolding();

// The titles of the live, titled target records, by uid.
using TitlesByUid = QHash<QString, QString>;

// The entry of a row whose key list is `stored`: the titles of the listed records in the
// localised case-insensitive order, joined by ", ", folded; as the record computes the key.
QString foldedJoinedTitles(const Value& stored, const TitlesByUid& titles);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_TITLE_LISTS_H_
