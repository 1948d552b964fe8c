// The kind of a file told by its leading bytes, before its name: a PNG named ".pdf" is an
// image, a PDF named ".jpg" a PDF.

#ifndef QUILLDESK_IMPORT_MODULE_CONTENT_TYPE_H_
#define QUILLDESK_IMPORT_MODULE_CONTENT_TYPE_H_

#include <QByteArray>
#include <QString>

namespace qd {

// The leading bytes contentTypeOf looks at, at most.
constexpr qsizetype kContentTypeBytes = 4096;

// The MIME type name the bytes show: PDF, PNG, JPEG, TIFF, GIF, WebP, XML (with its
// declaration, in UTF-8 or UTF-16), HTML (a doctype or <html>) and mail messages (a header
// block with a sender). Empty when the bytes show none of these, and then the name decides.
QString contentTypeOf(const QByteArray& data);

// The type of the bytes of the file at path: the content's, else the name's.
QString importTypeOf(const QByteArray& data, const QString& path);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_CONTENT_TYPE_H_
