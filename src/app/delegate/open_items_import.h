// The import half of opening items: once a library is open, the invoice exports, the
// import packages and the files of one event go into it as one batch (one import session,
// its notes those of the event's last package with a note).
//
// Main thread only.

#ifndef QUILLDESK_APP_DELEGATE_OPEN_ITEMS_IMPORT_H_
#define QUILLDESK_APP_DELEGATE_OPEN_ITEMS_IMPORT_H_

#include <QByteArray>

#include <vector>

#include "app/delegate/open_items.h"

namespace qd {

class VXLedraLibrary;

// Items that cannot be read (an export that is no property list, an empty package) are
// logged and skipped; the rest of the event is still imported.
void importOpenItems(VXLedraLibrary& library, const std::vector<OpenItem>& items);

// The PDF of an import link, imported and selected; the library's import module queues it.
void importLinkPDF(VXLedraLibrary& library, const QByteArray& pdf);

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_OPEN_ITEMS_IMPORT_H_
