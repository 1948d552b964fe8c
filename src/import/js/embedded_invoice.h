// Finding the e-invoice XML that a hybrid PDF (Factur-X, ZUGFeRD, XRechnung) carries
// among its embedded files, so that the e-invoice script is asked only about PDFs that
// have one.
//
// Pure functions; any thread.

#ifndef QUILLDESK_IMPORT_JS_EMBEDDED_INVOICE_H_
#define QUILLDESK_IMPORT_JS_EMBEDDED_INVOICE_H_

#include <QByteArray>
#include <QString>
#include <optional>

namespace qd {

// "factur-x.xml", "zugferd-invoice.xml" (also as "ZUGFeRD-invoice.xml") and "xrechnung.xml",
// in any letter case.
bool isEmbeddedInvoiceFileName(const QString& fileName);

// The file name of the first embedded file of the PDF that is an invoice by its name,
// wherever it stands among the embedded files (the embedded-files name tree and the
// catalog's associated files). None for a PDF without one and for bytes that are no PDF.
std::optional<QString> embeddedInvoiceFileName(const QByteArray& pdfData);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_EMBEDDED_INVOICE_H_
