// A two-way map of names: the sync's stored names of record kinds and fields against
// their names in memory. Immutable after creation, so any thread may use it.

#ifndef QUILLDESK_FOUNDATION_QY_STRING_MAPPER_H_
#define QUILLDESK_FOUNDATION_QY_STRING_MAPPER_H_

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace qd {

class QYStringMapper {
 public:
  // Pairs of (internal name, external name); a later pair with the same name replaces
  // the entry of an earlier one, in either direction.
  explicit QYStringMapper(const std::vector<std::pair<QString, QString>>& internalToExternal);

  // The internal name for an external one; a name without entry maps to itself.
  QString toInternal(const QString& external) const;
  // The external name for an internal one; a name without entry maps to itself.
  QString toExternal(const QString& internal) const;

 private:
  QHash<QString, QString> intToExtDict_;
  QHash<QString, QString> extToIntDict_;
};

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_QY_STRING_MAPPER_H_
