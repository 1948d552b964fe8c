// Which info panels a document gets, in stack order: always the in/out/document panel and the
// date; the others by the library's show settings, and the amount, tax, payment-date and bank
// panels for bookings only (a document with a document type has no booking values); the debug
// panel last while the user default "Debug" is on.

#ifndef QUILLDESK_INSPECTOR_PANELS_INFO_PANEL_NAMES_H_
#define QUILLDESK_INSPECTOR_PANELS_INFO_PANEL_NAMES_H_

#include "model/document_schema.h"
#include "model/settings_schema.h"

#include <QStringList>

namespace qd {

QStringList infoPanelNames(const DocumentSchema& document, const SettingsSchema& settings, bool debug);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_INFO_PANEL_NAMES_H_
