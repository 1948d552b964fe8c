// Mail messages for the web tests, written as mail programs write them.

#ifndef QUILLDESK_TESTS_WEB_TEST_MAILS_H_
#define QUILLDESK_TESTS_WEB_TEST_MAILS_H_

#include <QByteArray>
#include <QUrl>

namespace qd::test {

// Dated 3 March 2025 at noon, subject "Ihre Rechnung für März" (RFC 2047); a text body, a
// calendar entry "termin.ics", then the PDF "Rechnung März.pdf" (an RFC 2231 name).
QByteArray mailWithInvoice(const QByteArray& pdf);
// An ISO-8859-1 quoted-printable HTML body saying "Grüße", with a red picture from the
// message ("cid:") and a tracking picture at the address.
QByteArray latin1HtmlMail(const QUrl& trackingPixel);
// Text only, windows-1252: "Betrag: 12,50 €".
QByteArray windows1252TextMail();
// About size bytes of HTML table rows, the first "Erste Zeile", the last "Letzte Zeile".
QByteArray largeHtmlMail(int size);
// A red PNG.
QByteArray redPng();

// Hostile messages.
QByteArray nestedMultiparts(int depth);
QByteArray longHeaderLine(int length);
QByteArray truncatedBase64Attachment(const QByteArray& pdf);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_WEB_TEST_MAILS_H_
