// The kinds of items an import handles, by their type identifiers (MIME type names), and
// the test whether a PDF's own text is good enough to skip text recognition.

#ifndef QUILLDESK_IMPORT_MODULE_IMPORT_ITEM_KIND_H_
#define QUILLDESK_IMPORT_MODULE_IMPORT_ITEM_KIND_H_

#include <QString>
#include <QStringList>

namespace qd {

inline const QString kPdfType = QStringLiteral("application/pdf");
inline const QString kImageType = QStringLiteral("image/*");
inline const QString kHtmlType = QStringLiteral("text/html");
inline const QString kXmlType = QStringLiteral("application/xml");
inline const QString kMailType = QStringLiteral("message/rfc822");

// The types accepted from local files: PDF, images, HTML, XML and mail messages.
const QStringList& supportedFileTypes();

// Whether the type is, or inherits from, one of the types; "image/*" stands for every image
// type. Unknown types and an empty list give no.
bool conformsToTypes(const QString& type, const QStringList& types);

// At least 9 of the ASCII letters a-z and A-Z in the text: fewer means the PDF has no usable
// text layer and goes through text recognition.
bool hasUsableText(const QString& text);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_IMPORT_ITEM_KIND_H_
