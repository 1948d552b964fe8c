#include "platform/store/title_lists.h"

#include "platform/store/collation.h"
#include "platform/store/text_fold.h"

#include <QStringList>

#include <algorithm>

namespace qd {

QString titleListTableName(const EntityDescription& entity, const QString& key) { return entity.name() + "_" + key; }

int titleListFolding() { return kFoldCase | kFoldDiacritics; }

QString foldedJoinedTitles(const Value& stored, const TitlesByUid& titles) {
  if (stored.isNone()) return QString();
  QStringList listed;
  const Value keys = jsonKeyListValue(stored);
  for (const Value& key : keys.toArray())
    if (auto title = titles.constFind(key.toString()); title != titles.constEnd()) listed << *title;
  // Titles equal in that order (differing in case) go by code point, so that the entry does not
  // depend on the order of the stored list.
  std::sort(listed.begin(), listed.end(), [](const QString& a, const QString& b) {
    const int order = localizedCompare(a, b, CaseSensitivity::Insensitive);
    return order != 0 ? order < 0 : compareCodePoints(a, b) < 0;
  });
  return foldText(listed.join(QStringLiteral(", ")), titleListFolding());
}

}  // namespace qd
