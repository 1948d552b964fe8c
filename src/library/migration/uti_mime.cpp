/*
 * Turns a uniform type identifier into a MIME type in three steps: a fixed table, then the
 * file-name extension, then the general binary type. The caller therefore gets a usable name for
 * any input, including an empty one.
 */
#include "library/migration/uti_mime.h"

#include <QHash>
#include <QMimeDatabase>

namespace qd {

namespace {

// Built on the first call and constant afterwards. The static is initialised once even when
// threads race, and each call returns the same hash, so the iterators compared in mimeForUTI
// belong together.
const QHash<QString, QString>& knownTypes() {
  static const QHash<QString, QString> kTypes{
      {QStringLiteral("com.adobe.pdf"), QStringLiteral("application/pdf")},
      {QStringLiteral("public.jpeg"), QStringLiteral("image/jpeg")},
      {QStringLiteral("public.png"), QStringLiteral("image/png")},
      {QStringLiteral("public.tiff"), QStringLiteral("image/tiff")},
      {QStringLiteral("public.heic"), QStringLiteral("image/heic")},
      {QStringLiteral("com.compuserve.gif"), QStringLiteral("image/gif")},
      {QStringLiteral("com.microsoft.bmp"), QStringLiteral("image/bmp")},
      {QStringLiteral("public.plain-text"), QStringLiteral("text/plain")},
      {QStringLiteral("public.utf8-plain-text"), QStringLiteral("text/plain")},
      {QStringLiteral("public.html"), QStringLiteral("text/html")},
      {QStringLiteral("public.xml"), QStringLiteral("application/xml")},
      {QStringLiteral("public.json"), QStringLiteral("application/json")},
      {QStringLiteral("com.apple.mail.email"), QStringLiteral("message/rfc822")},
      {QStringLiteral("public.email-message"), QStringLiteral("message/rfc822")},
      {QStringLiteral("public.zip-archive"), QStringLiteral("application/zip")},
      {QStringLiteral("public.data"), QStringLiteral("application/octet-stream")},
  };
  return kTypes;
}

}  // namespace

QString mimeForUTI(const QString& uti, const QString& extension) {
  // The table wins over the extension: "public.data" with "pdf" gives "application/octet-stream".
  // The match is exact, including case.
  if (const auto found = knownTypes().find(uti); found != knownTypes().end()) return found.value();
  if (!extension.isEmpty()) {
    // Only the made-up name is examined; MatchExtension keeps Qt from opening a file.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    if (!type.isDefault()) return type.name();
  }
  return QStringLiteral("application/octet-stream");
}

}  // namespace qd
