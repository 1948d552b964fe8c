// The debug panel's text: the stored fields of a document as pretty JSON with sorted keys and
// "/" unescaped, 19 keys, each null while its attribute is unset. Dates are written in UTC as
// "yyyy-MM-dd HH:mm:ss +0000"; the tags and tax details are their stored JSON read back, or
// null when unset, unreadable or no object. Empty without a document.

#ifndef QUILLDESK_INSPECTOR_PANELS_DEBUG_INFO_H_
#define QUILLDESK_INSPECTOR_PANELS_DEBUG_INFO_H_

#include "model/document_schema.h"

#include <QString>

namespace qd {

QString debugInfoText(const DocumentSchema* document);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_DEBUG_INFO_H_
