// The desktop's default application for the invoice-export type: this program's desktop
// entry, written into the user's mimeapps.list only while the list names none, so a choice
// the user made stays.
//
// Main thread only.

#ifndef QUILLDESK_APP_DELEGATE_DEFAULT_HANDLER_H_
#define QUILLDESK_APP_DELEGATE_DEFAULT_HANDLER_H_

#include <QString>

namespace qd {

inline const QString kInvoiceExportMimeType = QStringLiteral("application/x-quilldesk-invoice-export");

enum class DefaultHandlerResult { set, alreadySet, failed };

// mimeAppsPath: the user's list ($XDG_CONFIG_HOME/mimeapps.list) unless given.
DefaultHandlerResult setAsDefaultHandler(const QString& mimeType, const QString& desktopFile,
                                         const QString& mimeAppsPath = QString());

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_DEFAULT_HANDLER_H_
