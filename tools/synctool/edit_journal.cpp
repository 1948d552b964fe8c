/*
 * Records a device's edits as lines of text and later judges from them whether the library kept
 * what was saved. noteReport turns each changed attribute into the dump entries it touched, and
 * noteSaved closes a batch of them. readJournal rebuilds the edits in file order and marks those
 * that a save covers. lostEdit then picks the winning saved edit of each key and compares it with
 * the final dump, which works because journal and dump use the same keys and value texts.
 */
#include "edit_journal.h"

#include "model/base_schema.h"
#include "sync/json_diff.h"
#include "sync/sync_history.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <map>

namespace qd::synctool {
namespace {

// Written in place of the value when an entry went away, and read back as no value.
const QString kNoValue = QStringLiteral("-");

// The dump entries an attribute's change touched: every key present before or after, with
// the value after (none when it went).
std::map<QString, std::optional<QString>> touchedEntries(const QString& record, const QString& attribute,
                                                         const Value& previous, const Value& current) {
  // One attribute may yield several entries, so the two sets are compared key by key. With a=1,
  // b=2 before and b=3, c=4 after, the result is a without a value, b=3 and c=4.
  const StoreDump before = attributeEntries(record, attribute, previous);
  const StoreDump after = attributeEntries(record, attribute, current);
  std::map<QString, std::optional<QString>> touched;
  for (const auto& [key, value] : after)
    if (!before.count(key) || before.at(key) != value) touched[key] = value;
  for (const auto& [key, value] : before)
    if (!after.count(key)) touched[key] = std::nullopt;
  return touched;
}

// The per-key rule's order: true when a wins over b.
bool winsOver(const JournalEdit& a, const JournalEdit& b) {
  // Version 8 by client b wins over version 7 by client a, but at version 7 for both, a wins.
  // Neither wins when version and client are both equal.
  return a.version != b.version ? a.version > b.version : a.client < b.client;
}

}  // namespace

void EditJournal::append(const QByteArray& line) const {
  // No fsync: the kills are of processes, and the page cache outlives them.
  const int fd =
      ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // The lines of one report go out in a single call, and O_APPEND puts them at the end of the
  // file.
  [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
  ::close(fd);
}

void EditJournal::noteReport(const ChangeNotification& report, const QString& client) const {
  if (report.fromSync) return;
  QByteArray lines;
  for (const std::vector<RecordChange>* set : {&report.inserted, &report.updated}) {
    for (const RecordChange& change : *set) {
      auto* record = dynamic_cast<BaseSchema*>(change.record.get());
      if (!record) continue;
      const QString key = recordKey(record->entityName(), record->uid());
      // The observer has not yet handled this report, so the record still carries its old time: a
      // sync time of 4 is journaled as version 5.
      const int64_t version = syncTime(*record) + 1;
      for (const auto& [attribute, previous] : change.previousValues) {
        if (!isDumpedAttribute(attribute)) continue;
        for (const auto& [entry, value] :
             touchedEntries(key, attribute, previous, record->primitiveValue(attribute))) {
          // Entry and value are filled in by one arg call, so that a percent sign and digit inside
          // the entry are not taken for a placeholder.
          lines += QStringLiteral("edit\t%1\t%2\t%3\t%4\n")
                       .arg(client)
                       .arg(version)
                       .arg(entry, value.value_or(kNoValue))
                       .toUtf8();
        }
      }
    }
  }
  // A row removed from the store is a deletion to every other device.
  for (const RecordChange& change : report.deleted) {
    auto* record = dynamic_cast<BaseSchema*>(change.record.get());
    if (!record || !isDumpedAttribute(QStringLiteral("deleted_"))) continue;
    const QString key = recordKey(record->entityName(), record->uid());
    // The value the log last carried: the removal may have changed it in memory.
    const auto reported = change.previousValues.find(QStringLiteral("deleted_"));
    const Value previous =
        reported != change.previousValues.end() ? reported->second : record->primitiveValue(QStringLiteral("deleted_"));
    // The removal is journaled as a change of this attribute to true. If it was true already,
    // before and after agree and no line is written.
    for (const auto& [entry, value] : touchedEntries(key, QStringLiteral("deleted_"), previous, Value(true)))
      lines += QStringLiteral("edit\t%1\t%2\t%3\t%4\n")
                   .arg(client)
                   .arg(syncTime(*record) + 1)
                   .arg(entry, value.value_or(kNoValue))
                   .toUtf8();
  }
  if (!lines.isEmpty()) append(lines);
}

void EditJournal::noteSaved() const { append("saved\n"); }

std::vector<JournalEdit> readJournal(const QString& path) {
  std::vector<JournalEdit> edits;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return edits;
  // Index of the first edit that no saved line has covered yet. With two edits, a saved line and a
  // third edit, it moves from 0 to 2 and the third stays unsaved.
  size_t unsaved = 0;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line == "saved") {
      for (; unsaved < edits.size(); ++unsaved) edits[unsaved].saved = true;
      continue;
    }
    const QList<QByteArray> fields = line.split('\t');
    // A line cut short by a kill has fewer fields; its edit counts as never made.
    if (fields.size() != 5 || fields[0] != "edit") continue;
    const QString value = QString::fromUtf8(fields[4]);
    edits.push_back({QString::fromUtf8(fields[1]), fields[2].toLongLong(), QString::fromUtf8(fields[3]),
                     value == kNoValue ? std::nullopt : std::optional<QString>(value), false});
  }
  return edits;
}

std::optional<QString> lostEdit(const std::vector<JournalEdit>& edits, const StoreDump& final) {
  std::map<QString, const JournalEdit*> bestSaved;
  for (const JournalEdit& edit : edits) {
    if (!edit.saved) continue;
    // A reference to the map's own pointer, null when the key is first seen, so assigning to it
    // updates the map.
    const JournalEdit*& best = bestSaved[edit.key];
    if (!best || winsOver(edit, *best)) best = &edit;
  }
  for (const auto& [key, best] : bestSaved) {
    const auto found = final.find(key);
    // A key absent from the dump counts as no value, which matches a saved edit that removed the
    // entry.
    const std::optional<QString> value =
        found == final.end() ? std::nullopt : std::optional<QString>(found->second);
    if (value == best->value) continue;
    // Unsaved edits are searched as well. If version 3 saved 10 and the library holds 12, an edit
    // to 12 at version 4 explains it, while one at version 2 does not.
    const bool overwritten = std::any_of(edits.begin(), edits.end(), [&](const JournalEdit& edit) {
      return edit.key == key && edit.value == value && winsOver(edit, *best);
    });
    if (!overwritten)
      return QStringLiteral("%1: saved %2 (version %3 by %4) but the library holds %5")
          .arg(key, best->value.value_or(kNoValue))
          .arg(best->version)
          .arg(best->client, value.value_or(kNoValue));
  }
  return std::nullopt;
}

}  // namespace qd::synctool
