// The import's commands in the library window's File menu: the watched folders pane and the
// scanner window in its two modes (pages handed over in memory, or through files). Also
// gives the window's library the questions its watched folders ask, as dialogs.
//
// Main thread.

#ifndef QUILLDESK_IMPORT_MENU_IMPORT_FILE_MENU_H_
#define QUILLDESK_IMPORT_MENU_IMPORT_FILE_MENU_H_

namespace qd {

class ScannerWindow;

// Registers the commands with every library window made from now on; once per process.
void installImportFileMenu();
// Stores the mode ("ScannerShowFileType") and brings the one scanner window to the front;
// a window of the other mode is closed and replaced. Its pages go to the current library.
ScannerWindow* openScannerWindow(bool fileMode);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MENU_IMPORT_FILE_MENU_H_
