// The two records a new library starts with: the shared settings record and the creating
// machine's per-device record, as change records in their wire keys. Thread-safe.

#ifndef QUILLDESK_LIBRARY_NEW_LIBRARY_INITIAL_RECORDS_H_
#define QUILLDESK_LIBRARY_NEW_LIBRARY_INITIAL_RECORDS_H_

#include <QString>

#include "foundation/tax_rate.h"
#include "platform/kit/value.h"

namespace qd {

inline const QString kSharedSettingsUid = QStringLiteral("00000000000000000000000001");

// The key unchanged when the entity has an attribute of that name; otherwise the program stops
// with "Invalid key name <key>": every key passed is a constant of this code, so a stop means
// these records and the record model disagree.
QString validKey(const QString& key, const QString& entityName);

// Currency, tax rates (key to {"rate": number}), the inspector panels shown (all but the
// reference panel) and the default templates.
ValueObject initialSettingsRecord(const QString& currency, const TaxRateMap& taxRates);
// The per-device record of deviceId: PDF and spreadsheet export chosen.
ValueObject initialLocalRecord(const QString& deviceId);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_NEW_LIBRARY_INITIAL_RECORDS_H_
