#include "sync/conflict_copy_names.h"

#include <QRegularExpression>

#include <array>

namespace qd {
namespace {

struct Pattern {
  const char* client;
  QRegularExpression name;  // named groups "base" and "ext"
};

// The original's name, the client's marker, then the suffix the marker was put before: one
// last suffix, never a folder or another marker.
QRegularExpression copyName(const QString& marker) {
  return QRegularExpression(QStringLiteral("^(?<base>.+)") + marker +
                            QStringLiteral("(?<ext>\\.[^./()]+)?$"));
}

const std::array<Pattern, 5>& patterns() {
  static const std::array<Pattern, 5> table = {{
      // "Invoice (Jane's conflicted copy 2024-01-05).pdf", also "… 2024-01-05 (1))", and the
      // client's other languages: "(In Konflikt stehende Kopie von Jane 2024-01-05)", "(copie
      // en conflit de Jane 2024-01-05)", …
      {"Dropbox",
       copyName(QStringLiteral(" \\([^()]*(?:conflicted copy|[Ii]n Konflikt stehende Kopie|[Cc]opie en conflit|"
                               "[Cc]opia en conflicto|[Cc]opia in conflitto|[Cc]onflicterende kopie|"
                               "[Cc]ópia em conflito)[^()]* \\d{4}-\\d{2}-\\d{2}(?: \\(\\d+\\))?\\)"))},
      // "0 (conflicted copy 2024-01-05 101500).dat"; newer clients put the user before the date
      {"Nextcloud",
       copyName(QStringLiteral(" \\(conflicted copy (?:[^()]+ )?\\d{4}-\\d{2}-\\d{2} \\d{6}\\)"))},
      // "0.sync-conflict-20240105-101500-ABCDEF7.dat"
      {"Syncthing", copyName(QStringLiteral("\\.sync-conflict-\\d{8}-\\d{6}-[A-Z0-9]{7}"))},
      // "0 (SFConflict jane@example.com 2024-01-05-10-15-00).dat"
      {"Seafile", copyName(QStringLiteral(" \\(SFConflict [^()]+\\)"))},
      // Older ownCloud clients: "0_conflict-20240105-101500.dat"
      {"ownCloud", copyName(QStringLiteral("_conflict-\\d{8}-\\d{6}"))},
  }};
  return table;
}

}  // namespace

std::optional<ConflictCopyName> conflictCopyName(const QString& fileName) {
  // Every sync run asks this of every file in the package: the plain names skip the patterns.
  if (!fileName.contains(QLatin1Char('(')) && !fileName.contains(QLatin1String(".sync-conflict-")) &&
      !fileName.contains(QLatin1String("_conflict-")))
    return std::nullopt;
  for (const Pattern& pattern : patterns()) {
    const QRegularExpressionMatch match = pattern.name.match(fileName);
    if (match.hasMatch())
      return ConflictCopyName{QString::fromLatin1(pattern.client),
                              match.captured(QStringLiteral("base")) + match.captured(QStringLiteral("ext"))};
  }
  return std::nullopt;
}

}  // namespace qd
