// The names and symbols of ISO 4217 currencies in the user's current locale (QLocale's
// default), from ICU's currency data: "Euro" and "€" for EUR in English.
//
// Thread-safe: pure lookups.

#ifndef QUILLDESK_PLATFORM_KIT_CURRENCY_NAMES_H_
#define QUILLDESK_PLATFORM_KIT_CURRENCY_NAMES_H_

#include <QString>

namespace qd {

// The code itself for a code ICU does not know.
QString currencyDisplayName(const QString& code);
QString currencySymbol(const QString& code);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_CURRENCY_NAMES_H_
