// Qt needs a runtime folder (XDG_RUNTIME_DIR). Where the session gives none (root in a
// container, an ssh login) Qt falls back to <temp>/runtime-<user> and says so on stderr, which
// commands keep for their own warnings and errors. Given that folder before the application
// object, private to the user, Qt has nothing to say.

#ifndef QUILLDESK_APP_DELEGATE_RUNTIME_FOLDER_H_
#define QUILLDESK_APP_DELEGATE_RUNTIME_FOLDER_H_

#include <QString>

namespace qd {

// `preferred` when it is, or is now made, a directory of the user's own (no symbolic link)
// with mode 0700; a wider mode of such a directory is narrowed. Otherwise a fresh private
// folder beside it, so that a folder someone else planted there is never used. Empty when
// no folder could be made.
QString privateRuntimeFolder(const QString& preferred);

// When XDG_RUNTIME_DIR is unset or empty: sets it to the private runtime folder at Qt's own
// fallback place. Before the application object.
void provideRuntimeFolder();

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_RUNTIME_FOLDER_H_
