#include "import/module/content_type.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <array>

#include "import/module/import_item_kind.h"
#include "platform/kit/file_types.h"

namespace qd {

namespace {

// PDF readers accept the header anywhere in the first kilobyte; so do we.
constexpr qsizetype kPdfHeaderWindow = 1024;
// Enough for the declaration or the first header lines of any real file.
constexpr qsizetype kTextWindow = kContentTypeBytes;

struct Signature {
  std::string_view bytes;
  const char* type;
};

constexpr std::array<Signature, 7> kSignatures{{
    {"%PDF-", "application/pdf"},
    {"\x89PNG\r\n\x1a\n", "image/png"},
    {"\xff\xd8\xff", "image/jpeg"},
    {std::string_view("II*\0", 4), "image/tiff"},
    {std::string_view("MM\0*", 4), "image/tiff"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
}};

bool hasAt(const QByteArray& data, std::string_view bytes, qsizetype offset) {
  return data.size() >= offset + static_cast<qsizetype>(bytes.size()) &&
         std::string_view(data.constData() + offset, bytes.size()) == bytes;
}

// The first characters of a text file in whichever Unicode form its byte order mark or its
// leading '<' shows; UTF-8 (and so ASCII and Latin-1 declarations) otherwise.
QString leadingText(const QByteArray& data) {
  const QByteArray head = data.left(kTextWindow);
  std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(head, '<');
  QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::ConvertInvalidToNull);
  QString text = decoder(head);
  if (text.startsWith(QChar(0xfeff))) text.remove(0, 1);
  return text;
}

bool isMailHeaderBlock(const QString& text) {
  static const QRegularExpression firstField(QStringLiteral("\\A[A-Za-z][A-Za-z0-9-]*:[ \\t]"));
  if (!firstField.match(text).hasMatch()) return false;
  const QString block = text.left(text.indexOf(QLatin1String("\n\n")));  // all of it without an empty line
  static const QRegularExpression from(QStringLiteral("^From:"),
                                       QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression mailField(
      QStringLiteral("^(Date|Message-ID|Received|MIME-Version|Subject):"),
      QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
  return from.match(block).hasMatch() && mailField.match(block).hasMatch();
}

QString textContentType(const QByteArray& data) {
  QString text = leadingText(data);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  if (isMailHeaderBlock(text)) return kMailType;
  const QString start = text.trimmed().left(64).toLower();
  if (start.startsWith(QLatin1String("<?xml"))) return kXmlType;
  if (start.startsWith(QLatin1String("<!doctype html")) || start.startsWith(QLatin1String("<html"))) return kHtmlType;
  return QString();
}

}  // namespace

QString contentTypeOf(const QByteArray& data) {
  for (const Signature& signature : kSignatures) {
    if (hasAt(data, signature.bytes, 0)) return QString::fromLatin1(signature.type);
  }
  if (hasAt(data, "RIFF", 0) && hasAt(data, "WEBP", 8)) return QStringLiteral("image/webp");
  const QString text = textContentType(data);
  if (text.isEmpty() && data.left(kPdfHeaderWindow).contains("%PDF-")) return kPdfType;
  return text;
}

QString importTypeOf(const QByteArray& data, const QString& path) {
  const QString byContent = contentTypeOf(data);
  return byContent.isEmpty() ? vxFileUTI(path) : byContent;
}

}  // namespace qd
