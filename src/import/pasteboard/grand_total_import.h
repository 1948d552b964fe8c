// Invoices of the GrandTotal invoicing program: its records (from its clipboard type or its
// property-list export files) become confirmed credit documents tagged "GrandTotal", with the
// invoice PDF as file and the e-invoice XML as original. A record met again (its uid is a
// document's, deleted ones included) is marked 333 with the new batch date and, unless
// archived, takes the record's amounts, currency, dates and taxes; title, notes, tags,
// contact and files stay.
//
// Asking GrandTotal itself takes a macOS scripting bridge that Linux lacks:
// canGetGrandTotalInvoices always answers no, with its message.

#ifndef QUILLDESK_IMPORT_PASTEBOARD_GRAND_TOTAL_IMPORT_H_
#define QUILLDESK_IMPORT_PASTEBOARD_GRAND_TOTAL_IMPORT_H_

#include "import/module/vx_import.h"
#include "platform/kit/value.h"

#include <QString>

#include <optional>

namespace qd {

inline const QString kGrandTotalMinimumVersion = QStringLiteral("4.3");

// Nothing when the installed version can be asked, else the message to show. version is
// the program's bundle version, read as a 32-bit number from the start of its text.
std::optional<QString> grandTotalVersionProblem(const QString& version);
// The message when the invoices cannot be asked for; here always the missing program.
std::optional<QString> canGetGrandTotalInvoices();

// A GrandTotal export: a property list whose top level is an array of dictionaries.
bool isGrandTotalExport(const Value& plist);
// The records of the file when it is such an export (XML or binary); nothing otherwise.
std::optional<Value> grandTotalExportInFile(const QString& path);

// Queues one import per record of the list (anything else imports nothing) and selects the
// recent imports. Without session the records get a new one of their own. Main thread.
void importFromGrandTotal(VXImport& import, const Value& records, VXImportSessionPtr session = nullptr);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PASTEBOARD_GRAND_TOTAL_IMPORT_H_
