// Internal to the JavaScript bridge: the text of a shipped script.
//
// Scripts are stored gzip-compressed (zlib streams are read as well) and inflated at most
// once per process: the text is kept in a process-wide cache under the resource's path,
// which only grows. Two threads that miss the cache together both inflate the same bytes;
// the texts are equal. Any thread.

#ifndef QUILLDESK_IMPORT_JS_SCRIPT_SOURCE_P_H_
#define QUILLDESK_IMPORT_JS_SCRIPT_SOURCE_P_H_

#include <QByteArray>
#include <QString>

#include <optional>

namespace qd {

// The inflated bytes of a gzip or zlib stream; none, with zlib's reason in *error, for
// bytes that are no complete stream of either kind.
std::optional<QByteArray> inflateScriptData(const QByteArray& compressed, QString* error);

// The script text of the resource file at path, from the cache or read and inflated; none,
// with the reason in *error, when it cannot be read, inflated or decoded as UTF-8.
std::optional<QString> scriptSource(const QString& path, QString* error);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_SCRIPT_SOURCE_P_H_
