/*
 * Hashes bytes or a whole file with SHA-256 and returns the digest as base64url text.
 */
#include "sync/checksum.h"

#include "foundation/json.h"

#include <QCryptographicHash>
#include <QFile>

#include <memory>

namespace qd {

namespace {

constexpr qint64 kChunkSize = 1024 * 1024;

}  // namespace

QString checksumText(QByteArrayView bytes) {
  return base64UrlString(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

std::optional<QString> fileChecksumText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Left uninitialised, since only the bytes a read has filled are hashed.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
  for (;;) {
    const qint64 got = file.read(buffer.get(), kChunkSize);
    // Gives up rather than return the checksum of a partly read file.
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    hash.addData(QByteArrayView(buffer.get(), got));
  }
  return base64UrlString(hash.result());
}

}  // namespace qd
