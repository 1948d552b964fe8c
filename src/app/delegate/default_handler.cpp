/*
 * Adds one "type=desktop file" line to the user's list of default applications unless the type
 * already has a value there. The file is split into lines and scanned for its section, and an
 * existing value ends the work before anything is written. Otherwise the entry goes under the
 * section heading, or under a new heading at the end, and the whole file is replaced in one atomic
 * write.
 */
#include "app/delegate/default_handler.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/kit/atomic_file.h"

namespace qd {

namespace {

const QString kSection = QStringLiteral("[Default Applications]");

}  // namespace

// The list is an INI file whose keys hold "/", which QSettings would read as groups: it is
// edited as lines, everything else left as it was.
DefaultHandlerResult setAsDefaultHandler(const QString& mimeType, const QString& desktopFile,
                                         const QString& mimeAppsPath) {
  const QString path = !mimeAppsPath.isEmpty()
                           ? mimeAppsPath
                           : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                 .filePath(QStringLiteral("mimeapps.list"));
  QStringList lines;
  if (QFileInfo::exists(path)) {
    std::optional<QByteArray> bytes = readWholeFile(path);
    // A list that exists but cannot be read must not pass for an empty one, or the write below
    // would replace all the user's entries with this one.
    if (!bytes) return DefaultHandlerResult::failed;
    lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
    // The final newline yields an empty last element; the join below puts the newline back.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  }
  qsizetype section = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // The next heading ends the section, so the same type listed under another heading is not
      // taken for a default.
      if (section >= 0) break;
      if (line == kSection) section = i;
    } else if (section >= 0 && line.section(QLatin1Char('='), 0, 0).trimmed() == mimeType &&
               !line.section(QLatin1Char('='), 1).trimmed().isEmpty()) {
      return DefaultHandlerResult::alreadySet;
    }
  }
  const QString entry = mimeType + QLatin1Char('=') + desktopFile + QLatin1Char(';');
  if (section < 0) {
    if (!lines.isEmpty() && !lines.last().isEmpty()) lines.append(QString());
    lines << kSection << entry;
  } else {
    lines.insert(section + 1, entry);
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  return writeFileAtomically(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8())
             ? DefaultHandlerResult::set
             : DefaultHandlerResult::failed;
}

}  // namespace qd
