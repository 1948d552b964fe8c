// The offer to convert a library of the older format, made when one is opened: a question,
// then a save panel for the new package's place, then the conversion on a background thread,
// then the opening of the new library the way the application opens libraries
// (openLedraLibrary). The old package stays where it is. Main thread only.

#ifndef QUILLDESK_LIBRARY_MIGRATION_MIGRATION_PROMPT_H_
#define QUILLDESK_LIBRARY_MIGRATION_MIGRATION_PROMPT_H_

#include <QUrl>

class QFileDialog;
class QMessageBox;

namespace qd {

// Shows the question "Migrate old library?" for the package at url and returns at once; its
// first button opens the save panel. Null, after logging, where there is no widget
// application to ask in. The question deletes itself when answered.
QMessageBox* askToMigrateOldLibrary(const QUrl& url);

// The save panel for the new package, proposing the old package's folder and name; deletes
// itself when it ends and then calls completeMigrationPanel.
QFileDialog* chooseMigrationDestination(const QUrl& oldUrl);

// The panel's ending: when confirmed with a destination that can take the conversion, moves
// whatever is there to the trash and converts in the background, then opens the new library
// on the main thread, or shows why the conversion failed. False when nothing was started (a
// refused destination is shown in an alert).
bool completeMigrationPanel(bool confirmed, const QUrl& oldUrl, const QUrl& newUrl);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_MIGRATION_MIGRATION_PROMPT_H_
