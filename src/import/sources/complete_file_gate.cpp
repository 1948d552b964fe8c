/*
 * Tells finished files from ones still being written by their size, modification time and last
 * bytes. offer() puts paths on hold; takeComplete() compares each with its previous look, so a
 * path needs at least two calls to get through. A released path moves from held_ to handedOn_,
 * against which offer() checks it later.
 */
#include "import/sources/complete_file_gate.h"

#include <QFile>
#include <QFileInfo>

namespace qd {

namespace {

// Writers put a newline or some padding after the marker; 1 KiB covers what is met.
constexpr qint64 kTailBytes = 1024;

}  // namespace

bool endsAsItsFormatEnds(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(8);
  const qint64 size = file.size();
  // A 3000-byte file is read from offset 1976, one of 300 bytes from 0.
  if (!file.seek(std::max<qint64>(0, size - kTailBytes))) return false;
  const QByteArray tail = file.read(kTailBytes);
  if (head.startsWith("%PDF-")) return tail.contains("%%EOF");
  if (head.startsWith("\xFF\xD8\xFF")) {
    QByteArray end = tail;
    while (end.endsWith('\0')) end.chop(1);  // some cameras pad the file
    return end.endsWith("\xFF\xD9");
  }
  // A PNG's last 8 bytes are the chunk type IEND and its 4-byte checksum.
  if (head.startsWith("\x89PNG\r\n\x1A\n")) return tail.size() >= 8 && tail.right(8).startsWith("IEND");
  return true;
}

void CompleteFileGate::offer(const QStringList& paths) {
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.isFile()) continue;
    const auto known = handedOn_.constFind(path);
    if (known != handedOn_.cend() && known->size == info.size() && known->modified == info.lastModified()) continue;
    // A path already held keeps its Look, so repeated offers do not restart the settle time; the
    // size -1 of a new Look never equals a real one.
    if (!held_.contains(path)) held_.insert(path, Look{});
  }
}

QStringList CompleteFileGate::takeComplete(const QDateTime& now) {
  QStringList complete;
  for (auto it = held_.begin(); it != held_.end();) {
    const QFileInfo info(it.key());
    if (!info.isFile()) {
      it = held_.erase(it);
      continue;
    }
    const Look look{info.size(), info.lastModified(), now};
    if (!(look == *it)) {
      *it = look;
      ++it;
      continue;
    }
    if (it->since.msecsTo(now) < settle_.count()) {
      ++it;
      continue;
    }
    if (look.size == 0) {
      it = held_.erase(it);
      continue;
    }
    if (!endsAsItsFormatEnds(it.key())) {
      ++it;
      continue;
    }
    complete.append(it.key());
    handedOn_.insert(it.key(), *it);
    it = held_.erase(it);
  }
  return complete;
}

}  // namespace qd
