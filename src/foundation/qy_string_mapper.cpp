/*
 * Fills two hash tables from one list of pairs, one for each direction, so a lookup is a single
 * hash access that falls back to the given name.
 */
#include "foundation/qy_string_mapper.h"

namespace qd {

QYStringMapper::QYStringMapper(const std::vector<std::pair<QString, QString>>& internalToExternal) {
  for (const auto& [internal, external] : internalToExternal) {
    intToExtDict_.insert(internal, external);
    extToIntDict_.insert(external, internal);
  }
}

QString QYStringMapper::toInternal(const QString& external) const {
  return extToIntDict_.value(external, external);
}

QString QYStringMapper::toExternal(const QString& internal) const {
  return intToExtDict_.value(internal, internal);
}

}  // namespace qd
