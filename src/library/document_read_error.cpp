/*
 * Turns a read error into text through two parallel switches, one giving the enumerator's own name
 * and one a phrase for a person.
 */
#include "library/document_read_error.h"

namespace qd {

// Neither switch has a default, so a compiler that checks enum switches can point out an
// enumerator added without its text.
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
  // Reached only by a value outside the enumeration, such as an integer cast to it.
  return QString();
}

// The phrases start in lower case and have no full stop, so that they can follow other words in a
// message.
QString documentReadErrorReason(DocumentReadError error) {
  switch (error) {
    case DocumentReadError::shouldNotOpen:
      return QStringLiteral("a library of the old format, which the window migrates");
    case DocumentReadError::invalidFormat:
      return QStringLiteral("no library there (its info file is missing or not a library's)");
    case DocumentReadError::newerVersionRequired:
      return QStringLiteral("it was made by a newer version of Quilldesk");
    case DocumentReadError::internalDatabase:
      return QStringLiteral("its store could not be opened; is it open in another Quilldesk?");
    case DocumentReadError::internalDatabaseNoRepair:
      return QStringLiteral("its store could not be opened, even after it was rebuilt");
  }
  return QString();
}

}  // namespace qd
