// The object model of libraries of the older format, as far as their conversion reads it: the
// entities, their parents, and for each property the column of the entity's table and how its
// values are stored. Every entity of a tree lives in the table of the tree's root ("ZBASEENTITY"),
// its rows told apart by their entity number; properties of sibling entities whose names collide
// get numbered columns ("ZIBAN" of a bank, "ZIBAN1" of a sender).
//
// Immutable; thread-safe.

#ifndef QUILLDESK_LIBRARY_MIGRATION_OLD_LIBRARY_MODEL_H_
#define QUILLDESK_LIBRARY_MIGRATION_OLD_LIBRARY_MODEL_H_

#include <QString>
#include <vector>

namespace qd {

enum class OldPropertyKind {
  text,
  decimal,
  date,     // seconds since 2001-01-01 00:00 UTC
  flag,     // a number that is true when it equals 1
  integer,  // a number read as a whole number
  toOne,    // the primary key of the related record
};

struct OldProperty {
  QString name;
  QString column;
  OldPropertyKind kind;
};

// A relationship stored in a join table of its own: "Z_<entity number><NAME>" with one column
// per side, each named "Z_<that side's entity number>" and a name.
struct OldManyToMany {
  QString name;
  QString targetEntity;
};

struct OldEntityDescription {
  QString name;
  QString parent;  // empty for the root
  std::vector<OldProperty> properties;
  std::vector<OldManyToMany> manyToMany;
};

// The entity of that name; null for a name the model does not know.
const OldEntityDescription* oldEntityDescription(const QString& name);
// The properties of the entity and all its parents, the root's first.
std::vector<OldProperty> oldEntityProperties(const QString& name);

inline const QString kOldCategoryEntity = QStringLiteral("CategoryEntity");
inline const QString kOldSenderEntity = QStringLiteral("SenderEntity");
inline const QString kOldDocumentEntity = QStringLiteral("DocumentEntity");
inline const QString kOldTagEntity = QStringLiteral("TagEntity");
inline const QString kOldFileEntity = QStringLiteral("FileEntity");
inline const QString kOldFileStorageEntity = QStringLiteral("FileStorageEntity");
inline const QString kOldTaxValueEntity = QStringLiteral("TaxValueEntity");
inline const QString kOldBankEntity = QStringLiteral("BankEntity");

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_MIGRATION_OLD_LIBRARY_MODEL_H_
