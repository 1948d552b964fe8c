// The month names and short forms the date finder knows, in the languages of the
// application's users, each mapped to its month number.
//
// Immutable after first use; any thread may read.

#ifndef QUILLDESK_IMPORT_PARSERS_MONTH_NAMES_H_
#define QUILLDESK_IMPORT_PARSERS_MONTH_NAMES_H_

#include <QHash>
#include <QString>

namespace qd {

// Lower-case name to month number 1...12.
const QHash<QString, int>& monthTable();

// Every name escaped for literal matching, joined by "|", longest first.
const QString& monthNamePattern();

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PARSERS_MONTH_NAMES_H_
