/*
 * Keeps a file's tags as one comma-joined UTF-8 extended attribute, which is split and trimmed
 * again on reading.
 */
#include "platform/kit/file_tags.h"

#include <QFile>

#include <cerrno>
#include <sys/xattr.h>

namespace qd {

namespace {
constexpr char kTagsAttribute[] = "user.xdg.tags";
}  // namespace

std::optional<QStringList> vxFileTagNames(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  const ssize_t size = getxattr(native.constData(), kTagsAttribute, nullptr, 0);
  if (size <= 0) return std::nullopt;
  QByteArray value(size, '\0');
  const ssize_t read = getxattr(native.constData(), kTagsAttribute, value.data(), value.size());
  if (read <= 0) return std::nullopt;
  // The attribute can shrink between the size query and the read, and the cut then drops the
  // leftover zero bytes. If it grew instead, the read fails and the answer is nothing.
  value.truncate(read);
  QStringList names;
  for (const QString& name : QString::fromUtf8(value).split(QLatin1Char(','))) {
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty()) names << trimmed;
  }
  if (names.isEmpty()) return std::nullopt;
  return names;
}

bool setFileTagNames(const QString& path, const QStringList& names) {
  const QByteArray native = QFile::encodeName(path);
  // ENODATA means there was no attribute to remove, so clearing an untagged file counts as
  // success.
  if (names.isEmpty()) return removexattr(native.constData(), kTagsAttribute) == 0 || errno == ENODATA;
  const QByteArray value = names.join(QLatin1Char(',')).toUtf8();
  return setxattr(native.constData(), kTagsAttribute, value.constData(), value.size(), 0) == 0;
}

}  // namespace qd
