// VXTokenField: a token editor. Each token is a chip; the chips wrap to new lines as the
// field's width demands and the field grows with them (contentHeight). Typing goes into an
// input at the end; Enter, a comma, Tab or leaving the field turn the typed text into a
// token, and Backspace at the start of an empty input removes the last token. Completion
// is inline over the titles a provider gives for the typed text, the typed letters kept.
// tokensEdited tells the owner about every change the user made. Main thread only.

#ifndef QUILLDESK_UIKIT_VX_TOKEN_FIELD_H_
#define QUILLDESK_UIKIT_VX_TOKEN_FIELD_H_

#include "uikit/inline_completion.h"

#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace qd {

class VXTokenField : public QWidget {
  Q_OBJECT

 public:
  // The titles offered for a typed prefix, in order.
  using Completions = std::function<QStringList(const QString& prefix)>;

  explicit VXTokenField(QWidget* parent = nullptr);

  const QStringList& tokens() const { return tokens_; }
  // Shows the tokens; tells nobody.
  void setTokens(const QStringList& tokens);
  void setCompletions(Completions completions) { completions_ = std::move(completions); }
  QLineEdit* input() const { return input_; }
  const std::vector<QLabel*>& chips() const { return chips_; }
  // The height the chips and the input need at the present width.
  int contentHeight() const { return contentHeight_; }
  // Turns the typed text into a token; true when it added one.
  bool commitInput();

 Q_SIGNALS:
  void tokensEdited(const QStringList& tokens);
  void contentHeightChanged(int height);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuildChips();
  void relayout();

  QStringList tokens_;
  std::vector<QLabel*> chips_;
  QLineEdit* input_ = nullptr;
  Completions completions_;
  InlineCompletion completion_;
  int contentHeight_ = 0;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_TOKEN_FIELD_H_
