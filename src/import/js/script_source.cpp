/*
 * Loads a compressed script file as text and keeps it in memory for the life of the process.
 * scriptSource() looks in the cache by path, and on a miss reads the file, inflates it and decodes
 * it as UTF-8. Only a text that passed all three steps is stored, so a failed load is tried again
 * at the next call.
 */
#include "import/js/script_source_p.h"

#include "foundation/qy_thread_safe_dictionary.h"

#include <QFile>
#include <QStringDecoder>

#include <zlib.h>

namespace qd {
namespace {

// 15 window bits plus 32: zlib detects a gzip or a zlib header by itself.
constexpr int kAutoDetectWindowBits = 15 + 32;

QYThreadSafeDictionary<QString>& scriptCache() {
  // Never destroyed: scripts may still be loaded while static objects are torn down.
  static auto* cache = new QYThreadSafeDictionary<QString>();
  return *cache;
}

// zlib's own message comes first. Without one, Z_BUF_ERROR or Z_OK means that the input ran out
// before the end of the stream.
QString zlibReason(const z_stream& stream, int status) {
  if (stream.msg != nullptr) return QString::fromUtf8(stream.msg);
  if (status == Z_BUF_ERROR || status == Z_OK) return QStringLiteral("compressed data ends early");
  return QStringLiteral("zlib error %1").arg(status);
}

}  // namespace

// On failure the result is none and the reason is in error, which must point to a string; on
// success error is left untouched.
std::optional<QByteArray> inflateScriptData(const QByteArray& compressed, QString* error) {
  // The braces zero the struct, which makes zlib use its default allocator; inflateInit2() reads
  // these fields.
  z_stream stream{};
  if (inflateInit2(&stream, kAutoDetectWindowBits) != Z_OK) {
    *error = QStringLiteral("zlib could not start inflating");
    return std::nullopt;
  }
  // zlib declares its input pointer non-const but only reads from it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  QByteArray inflated;
  int status = Z_OK;
  while (status == Z_OK) {
    constexpr qsizetype kChunk = 64 * 1024;
    const qsizetype written = inflated.size();
    inflated.resize(written + kChunk);
    stream.next_out = reinterpret_cast<Bytef*>(inflated.data() + written);
    stream.avail_out = static_cast<uInt>(kChunk);
    status = inflate(&stream, Z_NO_FLUSH);
    // Cuts the buffer back to what was written: if the first chunk of 65536 bytes has 1000 left
    // over, the size becomes 64536, and the next chunk continues from there.
    inflated.resize(written + kChunk - static_cast<qsizetype>(stream.avail_out));
    // No progress with input left means the stream is cut short.
    if (status == Z_BUF_ERROR) break;
  }
  // Only Z_STREAM_END proves that the data was complete, so partial output is never returned.
  // inflateEnd() has to run on both ways out to release zlib's state.
  if (status != Z_STREAM_END) {
    *error = zlibReason(stream, status);
    inflateEnd(&stream);
    return std::nullopt;
  }
  inflateEnd(&stream);
  return inflated;
}

std::optional<QString> scriptSource(const QString& path, QString* error) {
  // A cached text is returned without looking at the file, so a change on disk is not seen until
  // the process restarts.
  if (std::optional<QString> cached = scriptCache().value(path)) return cached;

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("The script resource %1 cannot be read: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  QString reason;
  std::optional<QByteArray> inflated = inflateScriptData(file.readAll(), &reason);
  if (!inflated) {
    *error = QStringLiteral("The script resource %1 cannot be inflated: %2").arg(path, reason);
    return std::nullopt;
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(*inflated);
  if (decoder.hasError()) {
    *error = QStringLiteral("The script resource %1 is not UTF-8 text").arg(path);
    return std::nullopt;
  }
  // The value comes first here and the key second.
  scriptCache().setValue(text, path);
  return text;
}

}  // namespace qd
