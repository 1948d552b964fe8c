// The new-library command: a save panel, in a window of its own, in which the user names the
// library package and picks its place, with the create form below. Confirming writes the package
// (createLibraryPackage) and hands it to the application's opening path; a failure is shown in
// an alert and nothing is opened. Main thread only.

#ifndef QUILLDESK_LIBRARY_NEW_LIBRARY_NEW_LIBRARY_PANEL_H_
#define QUILLDESK_LIBRARY_NEW_LIBRARY_NEW_LIBRARY_PANEL_H_

#include <QUrl>
#include <functional>

class QFileDialog;
class QWidget;

namespace qd {

class StateCreate;

using OpenLibraryUrl = std::function<void(const QUrl& url)>;

// Shows the panel and returns at once; the panel deletes itself when it ends.
QFileDialog* doCreateNewDocument(QWidget* parent, OpenLibraryUrl open);

// The panel's ending: logs the currency and the tax rates (also when cancelled); when confirmed
// with a URL, creates the library and opens it. False when nothing was opened.
bool completeNewLibraryPanel(bool confirmed, const QUrl& url, const StateCreate& state, QWidget* alertParent,
                             const OpenLibraryUrl& open);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_NEW_LIBRARY_NEW_LIBRARY_PANEL_H_
