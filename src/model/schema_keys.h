// The attribute names of every record entity, as sync reads and writes them and as the
// creation of a new library accepts them. The lists are fixed: a name missing here is never
// synchronised.

#ifndef QUILLDESK_MODEL_SCHEMA_KEYS_H_
#define QUILLDESK_MODEL_SCHEMA_KEYS_H_

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace qd {

// Entity name to its attribute names: the eleven base names first, then the entity's own
// in alphabetical order. Built once; read-only and thread-safe afterwards.
const QHash<QString, QStringList>& schemaKeysByEntityName();
// The list of one entity; nothing for any other name.
std::optional<QStringList> schemaKeys(const QString& entityName);

}  // namespace qd

#endif  // QUILLDESK_MODEL_SCHEMA_KEYS_H_
