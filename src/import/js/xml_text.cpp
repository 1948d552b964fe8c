#include "import/js/xml_text.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "uikit/localize.h"

namespace qd {

namespace {

// The declaration stands at the very start; a longer head holds no more of it.
constexpr qsizetype kDeclarationWindow = 256;

// The encoding the declaration names; empty without one. Every encoding the declaration
// may name writes it in ASCII, so a byte-wise look is enough once UTF-16 and UTF-32 are known
// from their marks or their first '<'.
QString declaredEncoding(const QByteArray& data) {
  static const QRegularExpression declaration(
      QStringLiteral("\\A\\s*<\\?xml[^>]*?\\sencoding\\s*=\\s*[\"']([A-Za-z][A-Za-z0-9._-]*)[\"']"));
  const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(data.left(kDeclarationWindow)));
  return match.hasMatch() ? match.captured(1) : QString();
}

std::variant<QString, XmlTextError> decoded(QStringDecoder& decoder, const QByteArray& data, const QString& name) {
  QString text = decoder(data);
  if (decoder.hasError()) return XmlTextError{localize(QStringLiteral("The XML is not valid %1 text.")).arg(name)};
  if (text.startsWith(QChar(0xfeff))) text.remove(0, 1);
  return text;
}

}  // namespace

std::variant<QString, XmlTextError> xmlTextOf(const QByteArray& data) {
  // A byte order mark, or the '<' every XML file begins with, shows the Unicode forms.
  if (std::optional<QStringConverter::Encoding> unicode = QStringConverter::encodingForData(data, '<')) {
    if (*unicode != QStringConverter::Utf8) {
      QStringDecoder decoder(*unicode);
      return decoded(decoder, data, QString::fromLatin1(QStringConverter::nameForEncoding(*unicode)));
    }
  }
  const QString declared = declaredEncoding(data);
  if (declared.isEmpty() || declared.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
    QStringDecoder decoder(QStringConverter::Utf8);
    return decoded(decoder, data, QStringLiteral("UTF-8"));
  }
  QStringDecoder decoder(declared.toLatin1().constData());
  if (!decoder.isValid())
    return XmlTextError{
        localize(QStringLiteral("The XML is written in the encoding “%1”, which cannot be read.")).arg(declared)};
  return decoded(decoder, data, declared);
}

}  // namespace qd
