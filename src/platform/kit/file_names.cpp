#include "platform/kit/file_names.h"

#include <QStringList>

namespace qd {
namespace {

const QString kPathReplacement = QStringLiteral("-");

bool isRefusedInFileName(QChar c) {
  static const QString refused = QStringLiteral("/\\:*?\"<>|");
  return c.category() == QChar::Other_Control || refused.contains(c);
}

bool isDotsOnly(const QString& component) {
  for (QChar c : component)
    if (c != QLatin1Char('.')) return false;
  return true;
}

}  // namespace

QString sanitizedFileName(const QString& text, const QString& replacement) {
  QString result;
  result.reserve(text.size());
  for (QChar c : text) {
    // Tabs and line breaks become blanks, which rendering then collapses.
    if (c.isSpace() && c.category() == QChar::Other_Control)
      result += QLatin1Char(' ');
    else if (isRefusedInFileName(c))
      result += replacement;
    else
      result += c;
  }
  return result;
}

QString sanitizedRelativeFilePath(const QString& text) {
  QStringList components;
  for (const QString& component : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    QString safe = sanitizedFileName(component, kPathReplacement);
    // "." and ".." would name this folder or its parent.
    if (isDotsOnly(safe)) safe.fill(kPathReplacement.front());
    components.append(safe);
  }
  return components.join(QLatin1Char('/'));
}

}  // namespace qd
