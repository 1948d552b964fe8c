/*
 * Walks the application folders in the order Qt gives them, parses the first file found under each
 * name into a key table, and returns the entries not marked hidden.
 */
#include "platform/kit/desktop_entries.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

namespace qd {

QStringList DesktopEntry::mimeTypes() const {
  return value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QHash<QString, QString> desktopEntryKeys(const QString& path) {
  QHash<QString, QString> keys;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return keys;
  bool inEntry = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inEntry = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Splitting at the first "=" leaves later ones in the value: "Exec=app --x=1" gives the key
    // "Exec" and the value "app --x=1". A line starting with "=" has no key and is skipped.
    if (inEntry && equals > 0 && !line.startsWith(QLatin1Char('#')))
      keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
  }
  return keys;
}

std::vector<DesktopEntry> installedDesktopEntries() {
  std::vector<DesktopEntry> entries;
  QSet<QString> seen;
  for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
      if (seen.contains(name)) continue;
      // Marked before the Hidden test, so a hidden entry still suppresses entries of the same name
      // in later folders.
      seen.insert(name);
      DesktopEntry entry{name, desktopEntryKeys(dir.filePath(name))};
      if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true")) continue;
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

}  // namespace qd
