/*
 * Reduces a payment text to the allowed characters and cuts it into short lines. normalizeReason()
 * replaces characters one for one, line breaks included. Text that has gone through it therefore
 * reaches splitReasonInto4Lines() as a single line.
 */
#include "inspector/payment/payment_reason.h"

#include <QStringList>

namespace qd {

namespace {

constexpr int kLineLength = 35;
constexpr int kReasonLength = 140;

bool isSepaCharacter(QChar c) {
  static const QString kAllowed = QStringLiteral(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
      ".,;:'+-/()?*[]{}`´~!\"#%&<>÷=@_$£ "
      "àáâäçèéêëìíîïñòóôöùúûüýßÀÁÂÄÇÈÉÊËÌÍÎÏÒÓÔÖÙÚÛÜÑ");
  return kAllowed.contains(c);
}

// Line-wise clean-up: trailing white space goes, runs of empty lines become none.
QString collapseLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    QString kept = line;
    while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
    if (!kept.isEmpty()) lines.append(kept);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

std::optional<QString> normalizeReason(const QString& text) {
  QString result = text;
  for (QChar& c : result) {
    if (!isSepaCharacter(c)) c = QLatin1Char(' ');
  }
  if (result.simplified().isEmpty()) return std::nullopt;
  return result;
}

std::array<QString, 4> splitReasonInto4Lines(const QString& reason) {
  std::array<QString, 4> lines;
  size_t filled = 0;
  // Empty lines go before the cut, so they use up none of the 140 characters; the kept line breaks
  // do count.
  for (const QString& piece : collapseLines(reason).left(kReasonLength).split(QLatin1Char('\n'))) {
    if (piece.trimmed().size() < 2) continue;
    QString rest = piece;
    // A line of 80 characters fills three entries with 35, 35 and 10; one of 36 leaves a single
    // character, which is dropped.
    do {
      if (filled == lines.size()) return lines;
      lines[filled++] = rest.left(kLineLength);
      rest = rest.mid(kLineLength);
    } while (rest.trimmed().size() > 1);
  }
  return lines;
}

}  // namespace qd
