// The values of a document that lists, exports, templates and the pasteboard show, derived
// from its stored attributes on every reading: amounts in the library's currency, signed
// amounts for sums, amount texts with currency codes, the date that counts for periods, the
// number of the reference, the list's images.
//
// A plain document (one with a document type) has no amounts in the library's currency and
// no amount texts: those read as nothing. Each value is also a property of DocumentSchema
// under its own name, with the keys it derives from, so views follow changes made by sync.
//
// Read where the document may be read (its context's queue); nothing is cached.

#ifndef QUILLDESK_MODEL_DOCUMENT_DISPLAY_VALUES_H_
#define QUILLDESK_MODEL_DOCUMENT_DISPLAY_VALUES_H_

#include "model/document_schema.h"
#include "platform/store/property_table.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace qd {

// Amounts. In the default currency the document's own amounts are the library's; in another
// they exist only with an exchange rate: `amount` holds the converted gross (the gross at the
// rate, to cents, while it is unset) and the net follows the rate.
std::optional<Decimal> amountNormalized(const DocumentSchema& document);
std::optional<Decimal> exchangeRateNormalized(const DocumentSchema& document);
std::optional<Decimal> netNormalized(const DocumentSchema& document);

// The stored values a booking's amounts derive from, each read once, for passes over many
// documents; the two functions below give what the ones above give for a booking.
struct BookingAmounts {
  std::optional<Decimal> gross;
  std::optional<Decimal> tax;
  std::optional<Decimal> amount;        // read only in another currency
  std::optional<Decimal> exchangeRate;  // read only in another currency
  bool defaultCurrency = false;
};
BookingAmounts bookingAmounts(const DocumentSchema& document);
// The same of the stored values as a pass over rows reads them; amount and exchange rate
// count only outside the default currency.
BookingAmounts bookingAmountsOf(const Value& gross, const Value& tax, bool defaultCurrency, const Value& amount,
                                const Value& exchangeRate);
std::optional<Decimal> amountNormalized(const BookingAmounts& amounts);
std::optional<Decimal> netNormalized(const BookingAmounts& amounts);
// DocumentSchema::net() of these values: nothing without a gross or with a zero gross; the
// gross when the tax is unset or zero; else gross minus tax.
std::optional<Decimal> netOfGross(const std::optional<Decimal>& gross, const std::optional<Decimal>& tax);
// The converted amount minus the converted net; nothing when that is zero.
std::optional<Decimal> taxNormalized(const DocumentSchema& document);

// The gross as an amount field with currency recognition shows it and hands it back: a
// Decimal sets the gross; {"value": Decimal, "currencyCode": text} sets both (a missing or
// ill-typed entry clears its attribute); anything else clears the gross.
Value grossMagic(const DocumentSchema& document);
void setGrossMagic(DocumentSchema& document, const Value& value);

// Negated for a debit (credit set and false).
std::optional<Decimal> signedNetNormalized(const DocumentSchema& document);
std::optional<Decimal> signedTaxNormalized(const DocumentSchema& document);
std::optional<Decimal> signedAmountNormalized(const DocumentSchema& document);

// Amount texts ("#,##0.00" in the user's locale, empty for no amount); nothing for a plain
// document. The with-currency forms put the code first ("???" when the document has none).
std::optional<QString> grossString(const DocumentSchema& document);
std::optional<QString> netString(const DocumentSchema& document);
std::optional<QString> taxString(const DocumentSchema& document);
std::optional<QString> amountString(const DocumentSchema& document);
std::optional<QString> grossWithCurrencyString(const DocumentSchema& document);
std::optional<QString> netWithCurrencyString(const DocumentSchema& document);
std::optional<QString> amountWithCurrencyString(const DocumentSchema& document);
// In a foreign currency: its own gross, " → ", then the amount in the library's currency.
std::optional<QString> grossWithAllCurrenciesString(const DocumentSchema& document);

// Dates. Writing the day date stores the start of its local day (nothing clears it).
std::optional<QDateTime> dayDate(const DocumentSchema& document);
void setDayDate(DocumentSchema& document, const std::optional<QDateTime>& date);
// The payment date where the library counts payment dates and the document has one, else
// the date.
std::optional<QDateTime> significantDate(const DocumentSchema& document);
// The date in the short style; empty without a date.
QString dateString(const DocumentSchema& document);
// The year of dateCreated in the local calendar (of now without it).
int year(const DocumentSchema& document);

// The number ending the reference (RE-2023-0042 gives 42); 0 without one or when it does
// not fit 64 bits.
int64_t referenceNumber(const DocumentSchema& document);
int64_t referenceNumberOfText(const QString& reference);
std::optional<QUrl> pdfFileUrl(const DocumentSchema& document);
// The source of the import when it was a local file; nothing for web addresses.
std::optional<QUrl> originalSourceFileURL(const DocumentSchema& document);
// A debit with a positive gross, the only kind a bank payment can be made for.
bool hasBankPaymentData(const DocumentSchema& document);
// Names of the list's images, which the interface looks up among its resources (namedIcon).
std::optional<QString> flagImage(const DocumentSchema& document);
QString creditImage(const DocumentSchema& document);

// Adds the values above to the document's property table.
void addDocumentDisplayProperties(PropertyTable& table);

}  // namespace qd

#endif  // QUILLDESK_MODEL_DOCUMENT_DISPLAY_VALUES_H_
