/*
 * Translates between uniform type identifiers, MIME types and file-name extensions by scanning one
 * constant table from top to bottom. Both lookups by identifier go through byUti, while the lookup
 * by MIME type scans the table itself because it matches two spellings of the name. The first
 * matching row wins in either direction, so the order of rows that share an identifier or a MIME
 * type decides the answer.
 */
#include "platform/kit/uniform_types.h"

#include <QMimeDatabase>

#include <array>

namespace qd {
namespace {

// The fields point at string literals and are read as Latin-1, so a row has to stay within that
// character set.
struct UniformType {
  const char* uti;
  const char* mime;
  const char* extension;
};

// Identifiers and extensions as the platforms that define them name them. The first row of
// an identifier gives its MIME type.
constexpr std::array kTypes{
    UniformType{"com.adobe.pdf", "application/pdf", "pdf"},
    UniformType{"public.jpeg", "image/jpeg", "jpeg"},
    // Common in mail and on the web, and no alias in the MIME database.
    UniformType{"public.jpeg", "image/jpg", "jpeg"},
    UniformType{"public.png", "image/png", "png"},
    UniformType{"public.tiff", "image/tiff", "tiff"},
    UniformType{"com.compuserve.gif", "image/gif", "gif"},
    UniformType{"com.microsoft.bmp", "image/bmp", "bmp"},
    UniformType{"public.heic", "image/heic", "heic"},
    UniformType{"org.webmproject.webp", "image/webp", "webp"},
    UniformType{"public.svg-image", "image/svg+xml", "svg"},
    UniformType{"public.plain-text", "text/plain", "txt"},
    UniformType{"public.html", "text/html", "html"},
    UniformType{"public.xml", "application/xml", "xml"},
    UniformType{"public.json", "application/json", "json"},
    UniformType{"public.comma-separated-values-text", "text/csv", "csv"},
    UniformType{"public.rtf", "application/rtf", "rtf"},
    UniformType{"com.apple.mail.email", "message/rfc822", "eml"},
    UniformType{"com.apple.mail.emlx", "message/rfc822", "emlx"},
    UniformType{"public.zip-archive", "application/zip", "zip"},
    UniformType{"org.openxmlformats.spreadsheetml.sheet",
                "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
    UniformType{"org.openxmlformats.wordprocessingml.document",
                "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
    UniformType{"com.microsoft.excel.xls", "application/vnd.ms-excel", "xls"},
    UniformType{"com.microsoft.word.doc", "application/msword", "doc"},
};

// The result points into kTypes, so it stays valid for the whole run. Null means an unknown
// identifier; the comparison is case-sensitive.
const UniformType* byUti(const QString& uti) {
  for (const UniformType& type : kTypes)
    if (uti == QLatin1String(type.uti)) return &type;
  return nullptr;
}

}  // namespace

std::optional<QString> utiForMIME(const QString& mime) {
  if (mime.isEmpty()) return std::nullopt;
  // Aliases ("image/jpg", "text/xml") name the same type as their canonical name.
  const QMimeType known = QMimeDatabase().mimeTypeForName(mime);
  const QString canonical = known.isValid() ? known.name() : mime;
  // Testing the given name beside the canonical one keeps a row reachable when the MIME database
  // prefers another name than the table does. "message/rfc822" stands in two rows, and the earlier
  // one answers "com.apple.mail.email"; "com.apple.mail.emlx" therefore does not survive a round
  // trip through its MIME type.
  for (const UniformType& type : kTypes)
    if (canonical == QLatin1String(type.mime) || mime == QLatin1String(type.mime)) return QString::fromLatin1(type.uti);
  return std::nullopt;
}

std::optional<QString> mimeForUTI(const QString& uti) {
  const UniformType* type = byUti(uti);
  if (!type) return std::nullopt;
  return QString::fromLatin1(type->mime);
}

std::optional<QString> filenameExtensionForUTI(const QString& uti) {
  const UniformType* type = byUti(uti);
  if (!type) return std::nullopt;
  return QString::fromLatin1(type->extension);
}

}  // namespace qd
