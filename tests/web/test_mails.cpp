/*
 * Builds raw messages as byte strings. The mail builders start from kHeaders and add their own
 * subject, content type and the blank line that opens the body; largeHtmlMail() returns bare HTML
 * instead. Multipart boundaries are written by hand, so the name in a header has to match the
 * lines that begin with two dashes. Tests compare against the literal names, dates and amounts, so
 * changes here reach their expectations.
 */
#include "test_mails.h"

#include <QBuffer>
#include <QImage>
#include <QStringDecoder>

namespace qd::test {

namespace {

QByteArray base64Lines(const QByteArray& data) {
  const QByteArray encoded = data.toBase64();
  QByteArray lines;
  // MIME allows at most 76 characters in an encoded line. 100 bytes encode to 136 characters and
  // become lines of 76 and 60.
  for (qsizetype i = 0; i < encoded.size(); i += 76) lines += encoded.mid(i, 76) + "\r\n";
  return lines;
}

// There is no blank line at the end, since it would close the headers before a builder has added
// its own.
const QByteArray kHeaders =
    "From: Buchhaltung <rechnung@example.org>\r\n"
    "To: kunde@example.org\r\n"
    "Date: Mon, 03 Mar 2025 12:00:00 +0100\r\n"
    "Message-ID: <4711.rechnung@example.org>\r\n"
    "MIME-Version: 1.0\r\n";

}  // namespace

// Tests compare the results of separate calls byte for byte, so the same picture has to encode to
// the same bytes each time.
QByteArray redPng() {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// In the subject an underscore stands for a space and =C3=BC for the two UTF-8 bytes of ü. The
// name of the PDF uses percent signs for the same purpose.
QByteArray mailWithInvoice(const QByteArray& pdf) {
  return kHeaders +
         "Subject: =?utf-8?q?Ihre_Rechnung_f=C3=BCr_M=C3=A4rz?=\r\n"
         "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
         "--outer\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nAnbei Ihre Rechnung.\r\n"
         "--outer\r\nContent-Type: text/calendar; name=\"termin.ics\"\r\n"
         "Content-Disposition: attachment; filename=\"termin.ics\"\r\n\r\n"
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n"
         "--outer\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment; filename*=utf-8''Rechnung%20M%C3%A4rz.pdf\r\n\r\n" +
         base64Lines(pdf) + "--outer--\r\n";
}

// An equals sign starts an escape in quoted-printable, so the ones in the markup are written =3D.
// The first picture's address names the Content-ID of the second part without its brackets, and
// its 40 pixels are stretched to 300.
QByteArray latin1HtmlMail(const QUrl& trackingPixel) {
  return kHeaders +
         "Subject: Newsletter\r\n"
         "Content-Type: multipart/related; boundary=\"rel\"\r\n\r\n"
         "--rel\r\nContent-Type: text/html; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "<html><head><meta http-equiv=3D\"Content-Type\" content=3D\"text/html; charset=3Diso-8859-1\"></head>"
         "<body><p>Viele Gr=FC=DFe aus K=F6ln</p>\r\n"
         "<img src=3D\"cid:logo@example.org\" width=3D\"300\" height=3D\"300\">\r\n"
         "<img src=3D\"" + trackingPixel.toEncoded() + "\" width=3D\"1\" height=3D\"1\"></body></html>\r\n"
         "--rel\r\nContent-Type: image/png\r\nContent-ID: <logo@example.org>\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         base64Lines(redPng()) + "--rel--\r\n";
}

QByteArray windows1252TextMail() {
  return kHeaders +
         "Subject: Quittung\r\n"
         "Content-Type: text/plain; charset=windows-1252\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "Vielen Dank f=FCr Ihren Einkauf.\r\nBetrag: 12,50 =80\r\n";
}

QByteArray largeHtmlMail(int size) {
  // Each row carries a long attribute, so that the bytes, not the pages, are many.
  const QByteArray note(900, 'n');
  QByteArray rows = "<tr><td>Erste Zeile</td></tr>\n";
  // The size is checked before each row, so the rows end at or just above it. For 10000 the first
  // row has 30 bytes and ten rows of 950 bring it to 9530, so an eleventh is added. A size of zero
  // leaves only the first and last row.
  for (int i = 0; rows.size() < size; ++i)
    rows += "<tr data-note=\"" + note + "\"><td>Position " + QByteArray::number(i) + " Artikel</td></tr>\n";
  rows += "<tr><td>Letzte Zeile</td></tr>\n";
  return "<html><head><title>Liste</title></head><body><table>" + rows + "</table></body></html>";
}

QByteArray nestedMultiparts(int depth) {
  QByteArray mail = kHeaders + "Subject: Tief\r\nContent-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
  // With a depth of 3, b0 is named in the headers, the part in b0 opens b1, the part in b1 opens
  // b2, and the text sits in b2.
  for (int i = 1; i < depth; ++i)
    mail += "--b" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"b" +
            QByteArray::number(i) + "\"\r\n\r\n";
  mail += "--b" + QByteArray::number(depth - 1) + "\r\nContent-Type: text/plain\r\n\r\nunten\r\n";
  // Boundaries are closed from the innermost outwards.
  for (int i = depth - 1; i >= 0; --i) mail += "--b" + QByteArray::number(i) + "--\r\n";
  return mail;
}

// The length counts the subject's value alone, which stays on a single unfolded line.
QByteArray longHeaderLine(int length) {
  return kHeaders + "Subject: " + QByteArray(length, 'x') + "\r\nContent-Type: text/plain\r\n\r\nkurz\r\n";
}

QByteArray truncatedBase64Attachment(const QByteArray& pdf) {
  const QByteArray encoded = base64Lines(pdf);
  return kHeaders + "Subject: Abgeschnitten\r\nContent-Type: multipart/mixed; boundary=\"cut\"\r\n\r\n"
                    "--cut\r\nContent-Type: text/plain\r\n\r\nSiehe Anhang\r\n"
                    "--cut\r\nContent-Type: application/pdf; name=\"halb.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         encoded.left(encoded.size() / 2 - 3);
}

}  // namespace qd::test
