/*
 * Feeds hand-built messages to MailMessage::fromData() and checks the subject, date, address, body
 * and parts that come back. The messages are made in test_mails.cpp, and their literal names and
 * dates are repeated here as expectations, so a change there has to be matched here. The free
 * functions for choosing the PDF, turning text into HTML and adding a style are called directly as
 * well.
 */
#include "platform/mail/mail_message.h"

#include "import/module/mail_import.h"
#include "test_mails.h"
#include "text_pdf.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(MailMessage, ReadsSubjectDateAddressAndAttachmentsWithTheirNames) {
  const QByteArray pdf = test::textPdf({QStringLiteral("Rechnung Nummer 4711")});
  const std::optional<MailMessage> mail = MailMessage::fromData(test::mailWithInvoice(pdf));
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->subject(), QStringLiteral("Ihre Rechnung für März"));
  ASSERT_TRUE(mail->date());
  // The header says 12:00 at +0100, which is 11:00 UTC. Comparing in UTC keeps the check
  // independent of the machine's time zone.
  EXPECT_EQ(mail->date()->toUTC(), QDateTime(QDate(2025, 3, 3), QTime(11, 0), Qt::UTC));
  EXPECT_EQ(mail->urlString(), QStringLiteral("mid:4711.rechnung@example.org"));
  // The message has three parts; the text is the body, so two attachments remain, in the order of
  // the message.
  ASSERT_EQ(mail->attachments().size(), 2u);
  EXPECT_EQ(mail->attachments()[0].fileName, QStringLiteral("termin.ics"));
  EXPECT_EQ(mail->attachments()[1].fileName, QStringLiteral("Rechnung März.pdf"));
  EXPECT_EQ(mail->attachments()[1].data, pdf);
  ASSERT_TRUE(mail->bodyHTML());
  EXPECT_TRUE(mail->bodyHTML()->contains(QStringLiteral("Anbei Ihre Rechnung.")));
}

TEST(MailMessage, FirstPDFAttachmentSkipsTheCalendarEntry) {
  const QByteArray pdf = test::textPdf({QStringLiteral("Rechnung")});
  const std::optional<MailMessage> mail = MailMessage::fromData(test::mailWithInvoice(pdf));
  ASSERT_TRUE(mail);
  // The PDF is declared as application/octet-stream, so its type alone does not identify it.
  const MailPart* part = firstPDFAttachment(*mail);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->fileName, QStringLiteral("Rechnung März.pdf"));
}

TEST(MailMessage, HtmlBodyOfAnyCharsetComesAsText) {
  const std::optional<MailMessage> mail = MailMessage::fromData(test::latin1HtmlMail(QUrl("http://127.0.0.1:9/p.gif")));
  ASSERT_TRUE(mail);
  ASSERT_TRUE(mail->bodyHTML());
  // The letters are single ISO-8859-1 bytes in the message; taken as UTF-8 they would not come out
  // as these characters.
  EXPECT_TRUE(mail->bodyHTML()->contains(QStringLiteral("Viele Grüße aus Köln")));
  // The picture has a Content-ID and is used by the HTML, so it counts as an inline part and not
  // as an attachment. Its id comes without the angle brackets.
  ASSERT_EQ(mail->inlineParts().size(), 1u);
  EXPECT_EQ(mail->inlineParts()[0].contentId, QStringLiteral("logo@example.org"));
  EXPECT_EQ(mail->inlineParts()[0].data, test::redPng());
  EXPECT_TRUE(mail->attachments().empty());
}

// A mail without HTML is still a document: its text becomes a page of its own.
TEST(MailMessage, TextOnlyMailGetsHtmlMadeFromItsText) {
  const std::optional<MailMessage> mail = MailMessage::fromData(test::windows1252TextMail());
  ASSERT_TRUE(mail);
  ASSERT_TRUE(mail->bodyHTML());
  // Byte 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so this
  // tells the two charsets apart.
  EXPECT_TRUE(mail->bodyHTML()->contains(QStringLiteral("Betrag: 12,50 €")));
  EXPECT_TRUE(mail->bodyHTML()->contains(QStringLiteral("<head>")));
}

TEST(MailMessage, HtmlFromTextIsEscaped) {
  EXPECT_TRUE(htmlFromPlainText(QStringLiteral("<img src=x> & co")).contains(QStringLiteral("&lt;img src=x&gt; &amp; co")));
}

TEST(MailMessage, StyleGoesAfterEveryHead) {
  EXPECT_EQ(styledMailBody(QStringLiteral("<p>no head</p>")), QStringLiteral("<p>no head</p>"));
  const QString styled = styledMailBody(QStringLiteral("<html><head></head><body></body></html>"));
  EXPECT_TRUE(styled.startsWith(QStringLiteral("<html><head><style>\nbody {margin: 2em;")));
}

TEST(MailMessage, EmlxEnvelopeIsStripped) {
  const QByteArray message = test::windows1252TextMail();
  // An emlx file is the message's length in decimal, a newline, the message, then a property list.
  // Only the length says where the message ends.
  const QByteArray emlx = QByteArray::number(message.size()) + "\n" + message +
                          "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict/></plist>\n";
  EXPECT_EQ(MailMessage::stripEmlxEnvelope(emlx), message);
  // Data that does not start with a length passes through unchanged.
  EXPECT_EQ(MailMessage::stripEmlxEnvelope(message), message);
}

TEST(MailMessage, BytesWithoutMailHeadersAreNoMail) {
  EXPECT_FALSE(MailMessage::fromData(QByteArray()));
  QByteArray random(4096, '\0');
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  QRandomGenerator generator(29);
  for (char& c : random) c = static_cast<char>(generator.bounded(256));
  EXPECT_FALSE(MailMessage::fromData(random));
}

// Hostile messages end in a message or none, never in a crash or a runaway walk.
TEST(MailMessage, HostileMessagesAreReadWithinBounds) {
  const QByteArray pdf = test::textPdf({QStringLiteral("Rechnung")});
  const std::optional<MailMessage> nested = MailMessage::fromData(test::nestedMultiparts(5000));
  EXPECT_TRUE(nested);
  const std::optional<MailMessage> longHeader = MailMessage::fromData(test::longHeaderLine(1024 * 1024));
  ASSERT_TRUE(longHeader);
  EXPECT_EQ(longHeader->subject().size(), 1024 * 1024);
  const std::optional<MailMessage> truncated = MailMessage::fromData(test::truncatedBase64Attachment(pdf));
  ASSERT_TRUE(truncated);
  ASSERT_EQ(truncated->attachments().size(), 1u);
  EXPECT_TRUE(truncated->attachments()[0].data.startsWith("%PDF"));
  // About half of the base64 text is there, so the data starts like a PDF but is shorter than the
  // whole.
  EXPECT_LT(truncated->attachments()[0].data.size(), pdf.size());
  EXPECT_FALSE(MailMessage::fromData(QByteArray(MailMessage::kMaxMessageSize + 1, 'a')));
}

}  // namespace
}  // namespace qd
