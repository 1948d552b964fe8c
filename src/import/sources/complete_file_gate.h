// CompleteFileGate: holds back observed files until they are whole, so that a watched
// folder never imports (or trashes) a file that is still being written or copied.
//
// A file is let through once it is not empty, its size and modification time have stood
// still for the settle time, and a PDF, JPEG or PNG ends as its format ends. Until then
// it is looked at again on every check. A file let through is remembered with its size and
// time: offering it again unchanged (a later listing of the folder) lets nothing through.
//
// Main thread only.

#ifndef QUILLDESK_IMPORT_SOURCES_COMPLETE_FILE_GATE_H_
#define QUILLDESK_IMPORT_SOURCES_COMPLETE_FILE_GATE_H_

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>

namespace qd {

class CompleteFileGate {
 public:
  explicit CompleteFileGate(std::chrono::milliseconds settle = std::chrono::seconds(2)) : settle_(settle) {}

  // Paths to watch; ones let through before at their present size and time are ignored.
  void offer(const QStringList& paths);
  // The files that are complete now, each once; the rest stay held. A file that vanished
  // or is empty once settled is dropped without a word: a later write offers it again.
  QStringList takeComplete(const QDateTime& now = QDateTime::currentDateTimeUtc());
  bool isHolding() const { return !held_.isEmpty(); }
  void clear() { held_.clear(); }

 private:
  struct Look {
    qint64 size = -1;
    QDateTime modified;
    QDateTime since;  // when this size and time were first seen
    bool operator==(const Look& other) const { return size == other.size && modified == other.modified; }
  };

  std::chrono::milliseconds settle_;
  QHash<QString, Look> held_;
  QHash<QString, Look> handedOn_;
};

// False for a PDF without "%%EOF" near its end, a JPEG without its end marker and a PNG
// without its IEND chunk; true for every other file that can be read.
bool endsAsItsFormatEnds(const QString& path);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SOURCES_COMPLETE_FILE_GATE_H_
