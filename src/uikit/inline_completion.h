// Inline completion of a line edit over titles, ignoring case and diacritics: the letters
// the user typed stay as typed, the rest of the first title that begins with them follows,
// selected. Deleting characters takes the text as it is and completes nothing, so the
// deletion stands; typing on completes again. Main thread only.

#ifndef QUILLDESK_UIKIT_INLINE_COMPLETION_H_
#define QUILLDESK_UIKIT_INLINE_COMPLETION_H_

#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;

namespace qd {

class InlineCompletion {
 public:
  // For the line edit's textEdited: updates the partial string and, when the text grew,
  // completes it to the first of titles (in their order) that begins with it.
  void textEdited(QLineEdit& field, const QString& text, const std::function<QStringList()>& titles);
  // What the user typed, without completion.
  const QString& partial() const { return partial_; }
  void reset() { partial_.clear(); }

 private:
  QString partial_;
};

// Folded for comparisons that ignore case and diacritics.
QString foldedForMatching(const QString& text);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_INLINE_COMPLETION_H_
