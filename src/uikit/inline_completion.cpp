/*
 * Keeps the typed text in partial_ apart from the completed text in the field, and compares each
 * new edit with it to tell typing on from deleting or replacing.
 */
#include "uikit/inline_completion.h"

#include "platform/store/text_fold.h"

#include <QLineEdit>

namespace qd {

QString foldedForMatching(const QString& text) { return foldText(text, kFoldCase | kFoldDiacritics); }

void InlineCompletion::textEdited(QLineEdit& field, const QString& text, const std::function<QStringList()>& titles) {
  if (text.size() <= partial_.size() || !text.startsWith(partial_, Qt::CaseInsensitive)) {
    partial_ = text;
    return;
  }
  // Appends just the new letters, so earlier ones keep their case.
  partial_ += text.mid(partial_.size());
  const QString wanted = foldedForMatching(partial_);
  for (const QString& title : titles()) {
    if (!foldedForMatching(title).startsWith(wanted)) continue;
    // After "Ca" the field may show "Casablanca" with "sablanca" selected; typing "s" replaces the
    // selection and arrives here as "Cas". setText does not emit textEdited, so this does not call
    // itself.
    field.setText(partial_ + title.mid(partial_.size()));
    if (title.size() > partial_.size()) field.setSelection(int(partial_.size()), int(title.size() - partial_.size()));
    return;
  }
  if (field.text() != partial_) field.setText(partial_);
}

}  // namespace qd
