/*
 * Parses mail bytes with GMime and copies the outcome into Qt types, so nothing in a MailMessage
 * points into GMime's tree. fromData checks the size, starts GMime, parses and turns away results
 * without a known mail header; MailMessageReader then walks the part tree and sorts its leaves
 * into body, attachments and inline parts. Objects and strings that GMime hands over are held by
 * the smart pointers here, while raw pointers are borrowed from the tree and must not be freed.
 * fromData does not unwrap .emlx data, so a caller runs stripEmlxEnvelope first.
 */
#include "platform/mail/mail_message.h"

#include <gmime/gmime.h>

#include <QStringDecoder>
#include <QUrl>

#include <memory>
#include <mutex>

namespace qd {

namespace {

void initialiseGMime() {
  static std::once_flag once;
  // Threads that arrive during the first call wait here until GMime is ready.
  std::call_once(once, [] { g_mime_init(); });
}

// Drops the one reference held; GMime's objects are reference counted and may live on through
// other holders.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Strings allocated by GLib go back through g_free, never delete.
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GString = std::unique_ptr<char, GFree>;

QString fromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// Headers that every mail carries at least one of; bytes with none of them are no mail.
constexpr const char* kMailHeaders[] = {"From", "To", "Subject", "Date", "Message-ID", "MIME-Version",
                                        "Content-Type", "Received", "Return-Path", "Sender"};

// A successful parse does not prove that the bytes were a mail, so fromData asks for a header as
// well.
bool hasMailHeader(GMimeObject* message) {
  GMimeHeaderList* headers = g_mime_object_get_header_list(message);
  for (const char* name : kMailHeaders)
    if (g_mime_header_list_contains(headers, name)) return true;
  return false;
}

QString mimeTypeOf(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (!type) return QString();
  GString text(g_mime_content_type_get_mime_type(type));
  // Lower case matters: the reader compares types exactly, and "Text/HTML" would otherwise miss
  // the body.
  return fromUtf8(text.get()).toLower();
}

QByteArray streamBytes(GMimeStream* stream) {
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
  // This constructor copies the bytes, which therefore outlive the stream that the callers release
  // on return.
  return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len))
               : QByteArray();
}

// The content without its transfer encoding; a damaged encoding gives what decodes.
QByteArray decodedContent(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (!content) return QByteArray();
  GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(content, memory.get());
  return streamBytes(memory.get());
}

// Writes headers and body still encoded, unlike decodedContent, so the result is a complete mail
// that can be parsed again.
QByteArray serialised(GMimeObject* object) {
  GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
  g_mime_object_write_to_stream(object, nullptr, memory.get());
  return streamBytes(memory.get());
}

// The text of a text part in UTF-8, from the charset it names. GMime converts what iconv
// knows; anything else is read as UTF-8 with replacement characters, never dropped.
QString textOf(GMimePart* part) {
  if (GMIME_IS_TEXT_PART(part)) {
    GString text(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
    if (text) return QString::fromUtf8(text.get());
  }
  // Reached when GMime yields no text: the raw bytes are decoded with Qt's own converter for the
  // named charset, if it has one.
  const QByteArray bytes = decodedContent(part);
  const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
  if (charset) {
    QStringDecoder decoder(charset);
    if (decoder.isValid()) return decoder(bytes);
  }
  return QString::fromUtf8(bytes);
}

std::optional<QDateTime> dateOf(GMimeMessage* message) {
  GDateTime* date = g_mime_message_get_date(message);
  if (!date) return std::nullopt;
  // GLib counts the offset in microseconds: +02:00 is 7200000000 / 1000000 = 7200 seconds.
  const int offset = static_cast<int>(g_date_time_get_utc_offset(date) / G_TIME_SPAN_SECOND);
  return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date), Qt::OffsetFromUTC, offset);
}

}  // namespace

// Fills a message from GMime's tree; a friend, so the message's fields stay read-only.
class MailMessageReader {
 public:
  // Expects a fresh message, since parts are appended to its lists, and only borrows the parsed
  // tree, which must stay alive during the call.
  static void read(GMimeMessage* parsed, MailMessage& message) {
    message.subject_ = fromUtf8(g_mime_message_get_subject(parsed));
    message.date_ = dateOf(parsed);
    // "@" is exempt from the encoding: the id "a+b@c" becomes "mid:a%2Bb@c".
    if (const char* id = g_mime_message_get_message_id(parsed); id && *id)
      message.urlString_ = QStringLiteral("mid:") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(id), "@"));
    std::optional<QString> html;
    std::optional<QString> plain;
    // An explicit stack: nesting depth costs memory here, never the thread's stack.
    std::vector<GMimeObject*> pending;
    if (GMimeObject* root = g_mime_message_get_mime_part(parsed)) pending.push_back(root);
    int visited = 0;
    // Containers use up the limit too, as each popped object counts. What is still pending at the
    // limit is left out, and the parts read so far are kept.
    while (!pending.empty() && visited++ < MailMessage::kMaxParts) {
      GMimeObject* object = pending.back();
      pending.pop_back();
      if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        // Pushed last to first, so that the stack pops them in message order; the choice of the
        // first body and the order of attachments rest on this.
        for (int i = g_mime_multipart_get_count(multipart) - 1; i >= 0; --i)
          pending.push_back(g_mime_multipart_get_part(multipart, i));
        continue;
      }
      if (GMIME_IS_MESSAGE_PART(object)) {
        // A forwarded mail is an attachment of its own, whole.
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (!inner) continue;
        MailPart part;
        part.mimeType = QStringLiteral("message/rfc822");
        part.fileName = fromUtf8(g_mime_message_get_subject(inner));
        part.data = serialised(GMIME_OBJECT(inner));
        message.attachments_.push_back(std::move(part));
        continue;
      }
      if (!GMIME_IS_PART(object)) continue;
      GMimePart* mimePart = GMIME_PART(object);
      MailPart part;
      part.mimeType = mimeTypeOf(object);
      part.fileName = fromUtf8(g_mime_part_get_filename(mimePart));
      part.contentId = fromUtf8(g_mime_object_get_content_id(object));
      const char* disposition = g_mime_object_get_disposition(object);
      // A file name without a Content-ID makes an attachment even of a part marked inline. A named
      // picture with a Content-ID stays inline unless its disposition says "attachment".
      const bool isAttachment = (disposition && g_ascii_strcasecmp(disposition, "attachment") == 0) ||
                                (!part.fileName.isEmpty() && part.contentId.isEmpty());
      // Only the first such part becomes the body. A later one goes on below and is kept only if
      // it has a Content-ID.
      if (!isAttachment && part.mimeType == QLatin1String("text/html") && !html) {
        html = textOf(mimePart);
        continue;
      }
      if (!isAttachment && part.mimeType == QLatin1String("text/plain") && !plain) {
        plain = textOf(mimePart);
        continue;
      }
      part.data = decodedContent(mimePart);
      if (isAttachment)
        message.attachments_.push_back(std::move(part));
      else if (!part.contentId.isEmpty())
        message.inlineParts_.push_back(std::move(part));
    }
    // Decided after the walk, because HTML wins over plain text whichever came first.
    if (html)
      message.bodyHTML_ = html;
    else if (plain)
      message.bodyHTML_ = htmlFromPlainText(*plain);
  }
};

std::optional<MailMessage> MailMessage::fromData(const QByteArray& data) {
  if (data.isEmpty() || data.size() > kMaxMessageSize) return std::nullopt;
  initialiseGMime();
  GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.constData(), static_cast<size_t>(data.size())));
  GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  std::unique_ptr<GMimeParserOptions, void (*)(GMimeParserOptions*)> options(g_mime_parser_options_new(),
                                                                             g_mime_parser_options_free);
  // Loose mode also accepts encoded words and parameters that bend the standards.
  g_mime_parser_options_set_rfc2047_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_LOOSE);
  g_mime_parser_options_set_parameter_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_LOOSE);
  GObjectPtr<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), options.get()));
  if (!parsed || !hasMailHeader(GMIME_OBJECT(parsed.get()))) return std::nullopt;
  MailMessage message;
  MailMessageReader::read(parsed.get(), message);
  return message;
}

QByteArray MailMessage::stripEmlxEnvelope(const QByteArray& data) {
  const qsizetype lineEnd = data.indexOf('\n');
  // A count line must end within the first 21 bytes; an empty first line or a longer one means
  // there is none.
  if (lineEnd <= 0 || lineEnd > 20) return data;
  bool ok = false;
  const qlonglong length = data.left(lineEnd).trimmed().toLongLong(&ok);
  if (!ok || length < 0) return data;
  // The count leaves out its own line: "5\nabcdefg" gives "abcde". Capping it at the data size
  // keeps the cast in range, and mid stops at the end of the data anyway.
  return data.mid(lineEnd + 1, static_cast<qsizetype>(qMin<qlonglong>(length, data.size())));
}

QString htmlFromPlainText(const QString& text) {
  // Escaping comes before insertion, so "<b>" in the text shows as typed; pre-wrap keeps line
  // breaks yet wraps long lines.
  return QStringLiteral(
             "<html><head><meta charset=\"utf-8\"></head><body>"
             "<pre style=\"white-space: pre-wrap; font-family: inherit\">%1</pre></body></html>")
      .arg(text.toHtmlEscaped());
}

}  // namespace qd
