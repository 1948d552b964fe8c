// The values of one document's DATEV ledger file: its split into ledger entries per tax
// rate, its invoice id and its IBAN in the forms the DATEV ledger schema accepts.
//
// Every amount is a Decimal from the stored text to the written one: a split made in binary
// floating point books gross 6.31 with 1.00 tax at 19 % as one entry instead of 6.26 + 0.05.

#ifndef QUILLDESK_EXPORT_DATEV_DATEV_LEDGER_H_
#define QUILLDESK_EXPORT_DATEV_DATEV_LEDGER_H_

#include "model/tax_details.h"
#include "platform/kit/decimal.h"

#include <QString>

#include <optional>
#include <vector>

namespace qd {

struct LedgerEntry {
  Decimal amount;
  std::optional<Decimal> rate;  // none for the untaxed rest
};

// Per tax line (in the given order; zero amounts and rates skipped) the gross of that line,
// tax × (100 + rate) ÷ rate in cents, but at most what is left of the gross: when less than
// 0.05 would remain after it, the line takes the whole rest. What is left after all lines is
// one entry without rate. No entry of zero is made.
std::vector<LedgerEntry> splitIntoLedgerEntries(const Decimal& gross, const std::vector<TaxDetail>& lines);

// The ledger a document is booked in and the sign of its amounts. A document belongs to the
// ledger of its contact's side (the supplier's payables or the customer's receivables), and
// where that side is not known, to the side of its own direction (a credit is receivable). In
// its contact's ledger a document of the other direction than that ledger's invoices (a
// supplier's credit note, money in; a credit note to a customer, money out) is booked with its
// amounts negated, as DATEV takes credit notes.
struct LedgerSide {
  bool receivable = false;
  bool negated = false;
  friend bool operator==(const LedgerSide&, const LedgerSide&) = default;
};
// contactIsCustomer: true for a customer, false for a supplier, none when not known.
LedgerSide ledgerSide(bool credit, std::optional<bool> contactIsCustomer);

// The first run of up to 12 of the characters [a-zA-Z0-9$&%*+-/] in the first non-empty of
// reference, title and uid; nothing when it has none.
std::optional<QString> datevInvoiceId(const QString& reference, const QString& title, const QString& uid);

// The IBAN without blanks, in upper case; nothing unless it is two letters, two digits and
// 11 to 30 letters or digits.
std::optional<QString> datevIban(const QString& iban);

// The first 50 code points.
QString datevName(const QString& name);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_DATEV_DATEV_LEDGER_H_
