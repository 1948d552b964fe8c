// Which library is current, for the controllers and windows that belong to a library.
//
// The library document owns its libraries and says which one is current; it installs the
// source below when it starts. Until then, and in programs without libraries, none is current.
// The interface kit only compares and hands on library pointers; it never looks inside one.
// Main thread only.

#ifndef QUILLDESK_UIKIT_CURRENT_LIBRARY_H_
#define QUILLDESK_UIKIT_CURRENT_LIBRARY_H_

#include <QString>
#include <functional>
#include <memory>

namespace qd {

class VXLedraLibrary;  // the library document

using CurrentLibrarySource = std::function<std::shared_ptr<VXLedraLibrary>()>;

void setCurrentLibrarySource(CurrentLibrarySource source);
std::shared_ptr<VXLedraLibrary> currentLibrary();

// "<VXLedraLibrary: 0x…>", or "(null)" for none; for log lines.
QString describeLibrary(const VXLedraLibrary* library);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_CURRENT_LIBRARY_H_
