// Texts made safe as file names and as relative file paths, for names built from user data
// (export names from document titles and categories).
//
// A name holds no path separator, no control character and none of the characters that
// common file systems of exchanged files refuse (\ : * ? " < > |). A relative path keeps its
// "/" separators but can never leave the folder it is placed in: empty components (a leading
// "/" or "//") are dropped, a component of dots only ("." or "..") has its dots replaced, and
// a component is cut to at most 200 bytes of UTF-8, below the 255 that file systems allow.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_PLATFORM_KIT_FILE_NAMES_H_
#define QUILLDESK_PLATFORM_KIT_FILE_NAMES_H_

#include <QString>

namespace qd {

// Every character a file name cannot hold, "/" among them, becomes replacement; tabs and line
// breaks become blanks.
QString sanitizedFileName(const QString& text, const QString& replacement);
// The same for each "/"-separated component, with the rules for relative paths above; the
// replacement is "-". The empty text when no component is left.
QString sanitizedRelativeFilePath(const QString& text);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_FILE_NAMES_H_
