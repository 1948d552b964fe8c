/*
 * Matches MIME types through Qt's type database and judges a text by counting its ASCII letters.
 */
#include "import/module/import_item_kind.h"

#include <QMimeDatabase>

namespace qd {

namespace {
constexpr int kLeastLetters = 9;
}

const QStringList& supportedFileTypes() {
  static const QStringList types{kPdfType, kImageType, kHtmlType, kXmlType, QStringLiteral("text/xml"), kMailType};
  return types;
}

bool conformsToTypes(const QString& type, const QStringList& types) {
  if (type.isEmpty()) return false;
  const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
  if (!mime.isValid()) return false;
  for (const QString& candidate : types) {
    // The wildcard is no type the database can look up, so it is matched by prefix.
    if (candidate == kImageType) {
      if (mime.name().startsWith(QLatin1String("image/"))) return true;
      continue;
    }
    // Follows parent types too, so a type derived from XML passes as XML.
    if (mime.inherits(candidate)) return true;
  }
  return false;
}

bool hasUsableText(const QString& text) {
  int letters = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
      // Stops at the ninth letter, so a long text is not read through.
      if (++letters >= kLeastLetters) return true;
    }
  }
  return false;
}

}  // namespace qd
