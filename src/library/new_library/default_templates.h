// The token templates a new library starts with: the export file name, the four PDF stamp corners,
// the bank transfer reason and the reference number.
//
// A template is stored as text: a JSON array whose elements are literal strings or tokens
// ({"class": kind, "key": key path, "option": option or absent, "title": shown name}), written as
// stable compact JSON and encoded in the standard Base64 alphabet without "=". Thread-safe.

#ifndef QUILLDESK_LIBRARY_NEW_LIBRARY_DEFAULT_TEMPLATES_H_
#define QUILLDESK_LIBRARY_NEW_LIBRARY_DEFAULT_TEMPLATES_H_

#include <QString>

#include "platform/kit/value.h"

namespace qd {

// One token of a template; class is the kind ("VXToken", "VXTokenDate", "VXTokenUID", ...).
Value templateToken(const QString& className, const QString& title, const QString& key,
                    const QString& option = {});
QString serializeTemplate(const ValueArray& elements);

// Title (key title).
QString makeDefaultTitleTemplate();
// Category, "/", Date (iso), "-", Contact, "-", Unique ID (short).
QString makeDefaultExportTemplate();
// Amount (key gross).
QString makeDefaultAmountTemplate();
// Reference (key name).
QString makeDefaultReferenceNameTemplate();
// Date (key date, iso).
QString makeDefaultDateTemplate();
// Counter (key counter).
QString makeDefaultCounterTemplate();

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_NEW_LIBRARY_DEFAULT_TEMPLATES_H_
