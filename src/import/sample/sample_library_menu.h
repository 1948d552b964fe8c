// "New Sample Library..." in the library window's File menu: a save dialog, the package
// written in the background, then opened in the window, where its PDFs are made once its
// records are read. Main thread.

#ifndef QUILLDESK_IMPORT_SAMPLE_SAMPLE_LIBRARY_MENU_H_
#define QUILLDESK_IMPORT_SAMPLE_SAMPLE_LIBRARY_MENU_H_

namespace qd {

// Adds the command and makes the libraries opened from now on make their sample PDFs.
void installSampleLibraryCommand();

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SAMPLE_SAMPLE_LIBRARY_MENU_H_
