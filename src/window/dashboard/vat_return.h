// The German VAT advance return ("UStVA") of the dashboard's bookings, as the property list
// that the tax-return application imports: the year and period of the documents' dates and
// the form codes 81, 86, 35, 36 and 66 from their own net, tax and tax lines (no amounts
// converted into the library currency).
//
// Pure functions; any thread.

#ifndef QUILLDESK_WINDOW_DASHBOARD_VAT_RETURN_H_
#define QUILLDESK_WINDOW_DASHBOARD_VAT_RETURN_H_

#include "platform/kit/decimal.h"
#include "platform/kit/value.h"
#include "window/dashboard/dashboard_document.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qd {

// "Voranmeldungszeitraum": the month ("1" to "12") when both dates lie in one month, else
// the quarter code ("41" to "44") when they lie in one calendar quarter, else empty.
QString vatPeriod(const QDateTime& earliest, const QDateTime& latest);
// The amount with a comma and two decimals, no grouping ("1234,50", "-3,00"); "0,00" for none.
QString formatDecimalNumber(const std::optional<Decimal>& amount);
// The whole units of an amount with the fraction cut off, towards zero ("1234" for 1234.99,
// "-12" for -12.7).
QString wholeUnitsText(const Decimal& amount);
// {"Ersteller": "Ledra", "UStVA": {"Berichtigung", "Kennziffern", "Veranlagungsjahr",
// "Voranmeldungszeitraum"}}; the year is empty when no document has a date.
Value vatReturn(const std::vector<DashboardDocument>& documents);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DASHBOARD_VAT_RETURN_H_
