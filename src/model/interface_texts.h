// Translations of the interface keys that records store as texts (the title of the default
// document type). The string tables belong to the interface kit above the records; the
// library document installs a lookup over a copy of the main table when it starts.
//
// Thread-safe: the lookup is swapped under a lock and called on the reading thread, so it
// must not touch interface objects.

#ifndef QUILLDESK_MODEL_INTERFACE_TEXTS_H_
#define QUILLDESK_MODEL_INTERFACE_TEXTS_H_

#include <QString>

#include <functional>
#include <optional>

namespace qd {

using InterfaceTextLookup = std::function<std::optional<QString>(const QString& key)>;

void setInterfaceTextLookup(InterfaceTextLookup lookup);
// The translation of key; nothing without lookup or without an entry.
std::optional<QString> interfaceText(const QString& key);

}  // namespace qd

#endif  // QUILLDESK_MODEL_INTERFACE_TEXTS_H_
