// The tags a user gave a file in the file manager.

#ifndef QUILLDESK_PLATFORM_KIT_FILE_TAGS_H_
#define QUILLDESK_PLATFORM_KIT_FILE_TAGS_H_

#include <QString>
#include <QStringList>

#include <optional>

namespace qd {

// The names in the file's "user.xdg.tags" extended attribute (the freedesktop convention,
// comma-separated), in stored order; nothing when the file has no tags or cannot be read.
std::optional<QStringList> vxFileTagNames(const QString& path);
// Writes the tags; an empty list removes the attribute. False when the file system refuses.
bool setFileTagNames(const QString& path, const QStringList& names);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_FILE_TAGS_H_
