// MailMessage: a mail message file (.eml, or .emlx with its count line and property list)
// read into what an import needs: subject, date, a URL text naming the message, the body
// as HTML and the attached and inline parts with their decoded bytes.
//
// Hostile input is expected: oversized messages are refused, MIME nesting is bounded by
// the parser and walked without recursion, and damaged encodings decode as far as they go.
//
// Thread-safe: every call works on its own parser objects.

#ifndef QUILLDESK_PLATFORM_MAIL_MAIL_MESSAGE_H_
#define QUILLDESK_PLATFORM_MAIL_MAIL_MESSAGE_H_

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qd {

struct MailPart {
  QString fileName;   // decoded (RFC 2047 and 2231); empty for an unnamed part
  QString mimeType;   // lower case, "application/pdf"
  QString contentId;  // without angle brackets; empty when the part has none
  QByteArray data;    // transfer encoding removed
};

class MailMessage {
 public:
  // Larger messages are refused unread: no mail of a business comes near it.
  static constexpr qsizetype kMaxMessageSize = 64 * 1024 * 1024;
  // Parts beyond this many are not looked at.
  static constexpr int kMaxParts = 10000;

  // None when the bytes are empty, larger than kMaxMessageSize or carry no mail header.
  static std::optional<MailMessage> fromData(const QByteArray& data);

  // The message of an .emlx file: the leading byte-count line and the property list after
  // the message removed. Bytes that do not start with a count line come back unchanged.
  static QByteArray stripEmlxEnvelope(const QByteArray& data);

  const QString& subject() const { return subject_; }
  const std::optional<QDateTime>& date() const { return date_; }
  // "mid:" and the percent-encoded Message-ID; empty when the message has none.
  const QString& urlString() const { return urlString_; }
  // The HTML body in any charset turned into text; a plain-text body made into HTML. None
  // when the message has no text body.
  const std::optional<QString>& bodyHTML() const { return bodyHTML_; }
  // Parts given as attachments or with a file name, in message order.
  const std::vector<MailPart>& attachments() const { return attachments_; }
  // Parts with a Content-ID that are not attachments: the pictures a body shows through
  // "cid:" addresses.
  const std::vector<MailPart>& inlineParts() const { return inlineParts_; }

 private:
  friend class MailMessageReader;
  QString subject_;
  std::optional<QDateTime> date_;
  QString urlString_;
  std::optional<QString> bodyHTML_;
  std::vector<MailPart> attachments_;
  std::vector<MailPart> inlineParts_;
};

// The HTML of a plain text: escaped, lines kept, in a page of its own.
QString htmlFromPlainText(const QString& text);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_MAIL_MAIL_MESSAGE_H_
