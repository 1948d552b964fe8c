// Fresh numbered folders inside the library's temporary folder, which the library removes
// when it closes.

#ifndef QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_TEMP_FOLDER_H_
#define QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_TEMP_FOLDER_H_

#include <QString>

#include <optional>

namespace qd {

class VXLedraLibrary;

// The path of a new, empty numbered folder; nothing when the library has no temporary folder.
std::optional<QString> newEmptyTempFolder(const VXLedraLibrary& library);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_TEMP_FOLDER_H_
