// Text order by the user's locale, as sort descriptors with a localised comparison use it
// in memory and in SQL (collations "qd_localized" and "qd_localized_ci"). Thread-safe:
// each thread keeps its own collators.

#ifndef QUILLDESK_PLATFORM_STORE_COLLATION_H_
#define QUILLDESK_PLATFORM_STORE_COLLATION_H_

#include <QStringView>

namespace qd {

enum class CaseSensitivity { Sensitive, Insensitive };

int localizedCompare(QStringView a, QStringView b, CaseSensitivity sensitivity);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_COLLATION_H_
