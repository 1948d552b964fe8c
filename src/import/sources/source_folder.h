// What a watched folder's record (`SourceSchema`) tells about its folder: where it is, how
// the settings pane shows it, and which observed paths belong to it.
//
// Linux has no security-scoped bookmarks: a record's `pattern` holds the base64 text of the
// folder's path, so that a record written on another system still resolves its folder.
//
// The resolved folders are kept in one process-wide table by record uid; it is safe for
// any thread. The rest are plain functions.

#ifndef QUILLDESK_IMPORT_SOURCES_SOURCE_FOLDER_H_
#define QUILLDESK_IMPORT_SOURCES_SOURCE_FOLDER_H_

#include "model/schema_classes.h"

#include <QString>
#include <QUrl>

namespace qd {

// The folder as a file URL: the table's entry for the uid, else the path the pattern
// holds, else `folderPath`; what is found is kept in the table. Empty when there is none.
QUrl sourceFolderURL(const SourceSchema& source);
// The pattern text of a folder path.
QString sourcePatternForPath(const QString& path);

// "Files" for mode 0, "Mail" for 1, "Folder" for 2, empty for any other value.
QString sourceImage(const SourceSchema& source);
// The folder's path with the home folder written "~"; empty when there is none.
QString sourceSubTitle(const SourceSchema& source);
// Trashing a folder's files is offered only when it is already on or the folder holds
// nothing visible, so that turning it on never trashes files the user keeps there.
bool sourceCanDeleteAfterImport(const SourceSchema& source);

// A path with a component beginning with "." among its last ten components; shorter paths
// and empty last components are never hidden.
bool isHiddenPath(const QString& path);
// The path is the folder or lies below it: ".../In" does not own ".../Inbox/a.pdf".
bool pathBelongsToFolder(const QString& path, const QString& folder);
// "~" expanded, made absolute and clean.
QString standardizedFolderPath(const QString& path);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SOURCES_SOURCE_FOLDER_H_
