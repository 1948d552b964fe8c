/*
 * Keeps a list of strings and one label per string in the same order, with a line edit placed
 * after the last label. User edits arrive through the line edit's signals and an event filter on
 * it, change the list, rebuild the labels and then emit tokensEdited; setTokens rebuilds without
 * that signal. Rebuilding and resizing both end in relayout, which places the children.
 */
#include "uikit/vx_token_field.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace qd {

namespace {

constexpr int kSpacing = 4;
constexpr int kMinimumInputWidth = 60;

}  // namespace

VXTokenField::VXTokenField(QWidget* parent) : QWidget(parent), input_(new QLineEdit(this)) {
  input_->setFrame(false);
  input_->installEventFilter(this);
  setFocusProxy(input_);
  // textEdited, unlike textChanged, stays silent when code sets the text, so clearing the input in
  // commitInput asks for no completions.
  connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
    completion_.textEdited(*input_, text, [this] { return completions_ ? completions_(completion_.partial()) : QStringList(); });
  });
  connect(input_, &QLineEdit::returnPressed, this, &VXTokenField::commitInput);
  relayout();
}

void VXTokenField::setTokens(const QStringList& tokens) {
  if (tokens == tokens_) return;
  tokens_ = tokens;
  rebuildChips();
}

bool VXTokenField::commitInput() {
  const QString token = input_->text().trimmed();
  // Emptied before tokensEdited goes out, so a focus loss caused by a slot finds no text and adds
  // no second token.
  input_->clear();
  completion_.reset();
  if (token.isEmpty()) return false;
  tokens_ << token;
  rebuildChips();
  Q_EMIT tokensEdited(tokens_);
  return true;
}

bool VXTokenField::eventFilter(QObject* watched, QEvent* event) {
  if (watched != input_) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Comma || key->text() == QLatin1String(",")) {
      commitInput();
      return true;
    }
    // Tab leaves the field after the text became a token (focus out commits it).
    if (key->key() == Qt::Key_Backspace && input_->cursorPosition() == 0 && !input_->hasSelectedText() &&
        !tokens_.isEmpty()) {
      tokens_.removeLast();
      rebuildChips();
      Q_EMIT tokensEdited(tokens_);
      return true;
    }
  } else if (event->type() == QEvent::FocusOut) {
    commitInput();
  }
  return QWidget::eventFilter(watched, event);
}

void VXTokenField::rebuildChips() {
  // The labels are deleted at once, so pointers taken from chips() do not survive a change of the
  // tokens.
  for (QLabel* chip : chips_) delete chip;
  chips_.clear();
  for (const QString& token : tokens_) {
    auto* chip = new QLabel(token, this);
    chip->setObjectName(QStringLiteral("token"));
    chip->setStyleSheet(QStringLiteral("QLabel#token { background: palette(midlight); border-radius: 4px; padding: 1px 6px; }"));
    chip->adjustSize();
    chip->show();
    chips_.push_back(chip);
  }
  relayout();
}

void VXTokenField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

// With a width of 200, chips of 80 and 100 go to x 0 and 84; x is then 188, which leaves less than
// 60, so the input takes the whole next line.
void VXTokenField::relayout() {
  const int width = std::max(this->width(), kMinimumInputWidth);
  const int lineHeight = std::max(input_->sizeHint().height(), chips_.empty() ? 0 : chips_.front()->sizeHint().height());
  int x = 0, y = 0;
  for (QLabel* chip : chips_) {
    const int chipWidth = std::min(chip->sizeHint().width(), width);
    if (x > 0 && x + chipWidth > width) {
      x = 0;
      y += lineHeight + kSpacing;
    }
    chip->setGeometry(x, y + (lineHeight - chip->sizeHint().height()) / 2, chipWidth, chip->sizeHint().height());
    x += chipWidth + kSpacing;
  }
  if (x > 0 && x + kMinimumInputWidth > width) {
    x = 0;
    y += lineHeight + kSpacing;
  }
  input_->setGeometry(x, y, width - x, lineHeight);
  const int height = y + lineHeight;
  // An owner that resizes the field in answer causes another relayout, which ends here once the
  // height has settled.
  if (height == contentHeight_) return;
  contentHeight_ = height;
  Q_EMIT contentHeightChanged(height);
}

}  // namespace qd
