// The MIME type of a uniform type identifier, the type names older libraries stored their
// files under ("com.adobe.pdf", "public.jpeg"). Thread-safe.

#ifndef QUILLDESK_LIBRARY_MIGRATION_UTI_MIME_H_
#define QUILLDESK_LIBRARY_MIGRATION_UTI_MIME_H_

#include <QString>

namespace qd {

// The MIME type of the identifier; for one not known here the type that the file-name
// extension suggests, else "application/octet-stream".
QString mimeForUTI(const QString& uti, const QString& extension = QString());

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_MIGRATION_UTI_MIME_H_
