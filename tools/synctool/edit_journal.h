// The edits the simulation's devices make, as their main contexts report them, and which of
// them reached the local store: one text file per device, appended line by line, so that
// a device process killed mid-step leaves every line written before the kill.
//
// Lines: "edit <client> <version> <dump key>" and the value's dump text (or "-" for no
// value) separated by tabs; "saved" once a save of the store succeeded, covering every edit
// above it.

#ifndef QUILLDESK_TOOLS_SYNCTOOL_EDIT_JOURNAL_H_
#define QUILLDESK_TOOLS_SYNCTOOL_EDIT_JOURNAL_H_

#include "platform/store/object_context.h"
#include "store_dump.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qd::synctool {

struct JournalEdit {
  QString client;
  int64_t version = 0;
  QString key;
  std::optional<QString> value;
  bool saved = false;
};

class EditJournal {
 public:
  explicit EditJournal(QString path) : path_(std::move(path)) {}

  // The edits of one report of the device's main context (nothing for one of sync), each
  // with the version the sync observer is about to give its record; to be called before it.
  void noteReport(const ChangeNotification& report, const QString& client) const;
  void noteSaved() const;

 private:
  void append(const QByteArray& line) const;
  QString path_;
};

std::vector<JournalEdit> readJournal(const QString& path);

// Checks that the final dump keeps every saved edit unless a newer edit of the same key
// won over it by the per-key rule (higher version; at equal versions the lower client id).
// The first lost edit as a readable line; nothing when none is lost.
std::optional<QString> lostEdit(const std::vector<JournalEdit>& edits, const StoreDump& final);

}  // namespace qd::synctool

#endif  // QUILLDESK_TOOLS_SYNCTOOL_EDIT_JOURNAL_H_
