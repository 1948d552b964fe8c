#include "library/document_read_error.h"

namespace qd {

QString documentReadErrorName(DocumentReadError error) {
  switch (error) {
    case DocumentReadError::shouldNotOpen:
      return QStringLiteral("shouldNotOpen");
    case DocumentReadError::invalidFormat:
      return QStringLiteral("invalidFormat");
    case DocumentReadError::newerVersionRequired:
      return QStringLiteral("newerVersionRequired");
    case DocumentReadError::internalDatabase:
      return QStringLiteral("internalDatabase");
    case DocumentReadError::internalDatabaseNoRepair:
      return QStringLiteral("internalDatabaseNoRepair");
  }
  return QString();
}

}  // namespace qd
