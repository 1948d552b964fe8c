#include "platform/kit/file_names.h"

#include <QStringList>

namespace qd {
namespace {

const QString kPathReplacement = QStringLiteral("-");

bool isRefusedInFileName(QChar c) {
  static const QString refused = QStringLiteral("/\\:*?\"<>|");
  return c.category() == QChar::Other_Control || refused.contains(c);
}

// File systems refuse names over 255 bytes; the rest leaves room for a number and an extension.
constexpr qsizetype kMaxComponentBytes = 200;

// Cut at whole characters, so no surrogate pair is split.
QString truncatedToUtf8Bytes(QString component, qsizetype maxBytes) {
  while (component.toUtf8().size() > maxBytes) {
    component.chop(component.size() >= 2 && component.back().isLowSurrogate() ? 2 : 1);
  }
  return component;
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
    QString safe = truncatedToUtf8Bytes(sanitizedFileName(component, kPathReplacement), kMaxComponentBytes);
    // "." and ".." would name this folder or its parent.
    if (isDotsOnly(safe)) safe.fill(kPathReplacement.front());
    components.append(safe);
  }
  return components.join(QLatin1Char('/'));
}

}  // namespace qd
