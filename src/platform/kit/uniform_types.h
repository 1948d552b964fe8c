// Uniform type identifiers ("com.adobe.pdf", "public.jpeg"), the type names that outward
// document data written on other platforms carries beside MIME types. Inside the program
// types are MIME type names (file_types.h); these tables translate at the border.
//
// The table holds the types documents of a library arrive as. A MIME type or identifier
// outside it has no translation, and callers choose their fallback.
//
// Thread-safe: pure functions over a constant table.

#ifndef QUILLDESK_PLATFORM_KIT_UNIFORM_TYPES_H_
#define QUILLDESK_PLATFORM_KIT_UNIFORM_TYPES_H_

#include <QString>

#include <optional>

namespace qd {

// The identifier of a MIME type (its aliases included); nothing for one outside the table.
std::optional<QString> utiForMIME(const QString& mime);
// The MIME type of an identifier; nothing for one outside the table.
std::optional<QString> mimeForUTI(const QString& uti);
// The preferred file-name extension of an identifier, without dot; nothing for one outside
// the table.
std::optional<QString> filenameExtensionForUTI(const QString& uti);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_UNIFORM_TYPES_H_
