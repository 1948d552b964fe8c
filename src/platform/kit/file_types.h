// What stands at a path and of which type it is. Type identifiers are MIME type names
// ("application/pdf", "image/png"); a file conforms to a type when its own type is that
// type or inherits from it ("image/png" conforms to "application/octet-stream", an XML
// invoice to "application/xml"). A file's type comes from its content and name.
//
// Thread-safe.

#ifndef QUILLDESK_PLATFORM_KIT_FILE_TYPES_H_
#define QUILLDESK_PLATFORM_KIT_FILE_TYPES_H_

#include <QString>
#include <QStringList>

namespace qd {

// A file (not a folder) is there; symbolic links are followed.
bool vxIsFile(const QString& path);
// A folder is there.
bool vxIsDir(const QString& path);
// A file is there whose type conforms to one of types.
bool vxIsFileOfTypes(const QString& path, const QStringList& types);
// A folder is there that the desktop treats as one document: its name ends in an extension
// of a known type ("Library.quilldesk"), and that type conforms to none of exceptTypes.
bool vxIsFilePackage(const QString& path, const QStringList& exceptTypes = {});
// The type of the file at path; empty when nothing is there.
QString vxFileUTI(const QString& path);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_FILE_TYPES_H_
