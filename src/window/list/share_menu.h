// The share menu of the document list: export, report and the two print commands, then an
// "Open With" item for each application the desktop registers for the first stored file's
// type (ours left out) and an e-mail item that attaches the files through xdg-email. Linux
// has no sharing services; these are what stands in for them. Main thread only.

#ifndef QUILLDESK_WINDOW_LIST_SHARE_MENU_H_
#define QUILLDESK_WINDOW_LIST_SHARE_MENU_H_

#include "window/list/document_list_model.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <vector>

class QAction;
class QMenu;
class QObject;

namespace qd {

// A desktop entry that opens a file type.
struct OpenWithApplication {
  QString desktopId;  // "org.gnome.Evince.desktop"
  QString name;
  QString exec;
};

// The installed applications that declare the MIME type, by entry name; entries without
// Exec, those not shown in menus, ours and those named "Ledra" or "Ledra Debug" are left out.
std::vector<OpenWithApplication> applicationsForMimeType(const QString& mimeType);
// The program and arguments of a desktop entry's Exec line for the files: the field codes
// %f %u (first file) and %F %U (every file) are replaced, %% is a percent sign, the other
// codes are dropped. No shell is involved.
QStringList execArguments(const QString& exec, const QList<QUrl>& files);

// The menu, owned by the caller; its items call the target's actions (doExport,
// doReport, doPrintDocuments, doPrintFormatted, doPerformSharedItem).
QMenu* buildShareMenu(QObject* target, const DocumentList& documents);
// Runs the share item's application (or the e-mail program) with the files.
void performShareItem(QAction* item, const QList<QUrl>& files);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_SHARE_MENU_H_
