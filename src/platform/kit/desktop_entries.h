// The desktop entries of the installed applications (freedesktop .desktop files in the
// application folders of $XDG_DATA_HOME and $XDG_DATA_DIRS): what the "Open With" items and
// the banking applications are found among. Any thread; reads the files at each call.

#ifndef QUILLDESK_PLATFORM_KIT_DESKTOP_ENTRIES_H_
#define QUILLDESK_PLATFORM_KIT_DESKTOP_ENTRIES_H_

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace qd {

struct DesktopEntry {
  QString id;                    // the file name, "org.gnome.Evince.desktop"
  QHash<QString, QString> keys;  // of the [Desktop Entry] group
  QString value(const QString& key) const { return keys.value(key); }
  QStringList mimeTypes() const;
};

// The keys of the file's [Desktop Entry] group; empty for a file that cannot be read.
QHash<QString, QString> desktopEntryKeys(const QString& path);
// Every entry once, by file name within a folder: the user's own entry hides the system's;
// hidden entries are left out.
std::vector<DesktopEntry> installedDesktopEntries();

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_DESKTOP_ENTRIES_H_
