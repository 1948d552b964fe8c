// The intake of promised files: when the clipboard or a drop offers files that the offering
// program writes only on request, a fresh empty folder is made, the program is asked to write
// them there, and the visible, readable files that appear are handed to a handler on the main
// thread. The folder's observer is the library's importFolderObserver: a library runs one
// intake at a time, each new one stops the one before, and closing the library stops it.
//
// No Linux program offers such files through drag and drop, so the request itself is a hook
// (setPromisedFilesRequester) that a platform binding, or a test, installs.
//
// Main thread.

#ifndef QUILLDESK_IMPORT_PASTEBOARD_PROMISED_FILE_INTAKE_H_
#define QUILLDESK_IMPORT_PASTEBOARD_PROMISED_FILE_INTAKE_H_

#include <QMimeData>
#include <QString>
#include <QStringList>

#include <functional>

namespace qd {

class VXLedraLibrary;

using ReceivedFilesHandler = std::function<void(const QStringList& paths)>;
// Asks the program behind data to write its promised files into folder.
using PromisedFilesRequester = std::function<void(const QMimeData& data, const QString& folder)>;
void setPromisedFilesRequester(PromisedFilesRequester requester);

// Starts an intake when data offers promised files; false, changing nothing, when it offers none.
bool handlePromisedFiles(const QMimeData& data, VXLedraLibrary& library, ReceivedFilesHandler handler);

// A readable file with no hidden component within the last ten components of its path.
bool isVisibleReadableFile(const QString& path);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PASTEBOARD_PROMISED_FILE_INTAKE_H_
