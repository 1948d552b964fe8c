/*
 * Adds focus notifications for a delegate to Qt's text inputs and, in the single-line field,
 * rewrites typed text into its display form when editing ends. The rewriting converts the text to
 * a stored value and back through the transformer, and runs before any listener hears of the end
 * of editing. Focus gained by a call and focus gained by the user take separate paths, which a
 * flag keeps from both notifying the delegate.
 */
#include "uikit/vx_text_field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <exception>

#include "foundation/logger.h"
#include "import/transformers/vx_value_transformer.h"
#include "uikit/form_keys.h"

namespace qd {

VXTextField::VXTextField(QWidget* parent) : QLineEdit(parent) {}

VXTextField::~VXTextField() = default;

void VXTextField::setValueTransformer(std::shared_ptr<const VXValueTransformer> transformer) {
  transformer_ = std::move(transformer);
}

bool VXTextField::event(QEvent* event) {
  const QByteArray key = setDynamicPropertyName(this, event);
  if (key.compare("valueTransformer", Qt::CaseInsensitive) == 0) {
    const QString name = property(key.constData()).toString();
    // An unknown name is logged and also clears any transformer set before, so the field then
    // leaves its text as typed.
    std::shared_ptr<const VXValueTransformer> transformer = valueTransformerForName(name);
    if (!transformer) LumoLogger::log().warn(QStringLiteral("No value transformer named %1").arg(name));
    setValueTransformer(std::move(transformer));
  }
  return QLineEdit::event(event);
}

bool VXTextField::becomeFirstResponder() {
  responderDelegate_.tell(&VXTextFieldDelegate::textFieldWillBecomeFirstResponder, this);
  // Silences focusInEvent() during setFocus(), so the delegate is told once. The calls are made
  // here because setFocus() sends no focus event when the field already has the focus; the second
  // one comes even if the focus was refused.
  becoming_ = true;
  setFocus(Qt::OtherFocusReason);
  becoming_ = false;
  const bool became = window()->focusWidget() == this;
  responderDelegate_.tell(&VXTextFieldDelegate::textFieldDidBecomeFirstResponder, this);
  return became;
}

void VXTextField::doBecomeFirstResponder(QObject*) { becomeFirstResponder(); }

void VXTextField::focusInEvent(QFocusEvent* event) {
  if (becoming_) return QLineEdit::focusInEvent(event);
  responderDelegate_.tell(&VXTextFieldDelegate::textFieldWillBecomeFirstResponder, this);
  QLineEdit::focusInEvent(event);
  responderDelegate_.tell(&VXTextFieldDelegate::textFieldDidBecomeFirstResponder, this);
}

void VXTextField::focusOutEvent(QFocusEvent* event) {
  // Comes first because the base class can emit editingFinished while handling the event, and its
  // listeners should read the normalised text.
  normalizeText();
  responderDelegate_.tell(&VXTextFieldDelegate::textFieldWillResignFirstResponder, this);
  QLineEdit::focusOutEvent(event);
  Q_EMIT didEndEditing(text());
  responderDelegate_.tell(&VXTextFieldDelegate::textFieldDidResignFirstResponder, this);
}

void VXTextField::keyPressEvent(QKeyEvent* event) {
  // Return ends the editing too: the action sees the display form.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) normalizeText();
  QLineEdit::keyPressEvent(event);
}

void VXTextField::normalizeText() {
  // A transformer that cannot be reversed offers no way from text to value, so the text stays
  // untouched.
  if (!transformer_ || !transformer_->allowsReverseTransformation()) return;
  try {
    const Value stored = transformer_->reverseTransformedValue(Value(text()));
    const QString shown = transformer_->transformedValue(stored).toString();
    // setText() moves the cursor to the end and clears the undo history, so it is avoided when
    // nothing changes.
    if (shown != text()) setText(shown);
  } catch (const std::exception& error) {
    // The exception must not escape into Qt's event handling. It arises before setText(), so the
    // user's text is kept.
    LumoLogger::log().error(
        QStringLiteral("Normalising the text of a field failed: %1").arg(QString::fromUtf8(error.what())));
  }
}

VXTextEditorField::VXTextEditorField(QWidget* parent) : QPlainTextEdit(parent) {}

void VXTextEditorField::focusInEvent(QFocusEvent* event) {
  responderDelegate_.tell(&VXTextFieldDelegate::textFieldWillBecomeFirstResponder, this);
  QPlainTextEdit::focusInEvent(event);
  responderDelegate_.tell(&VXTextFieldDelegate::textFieldDidBecomeFirstResponder, this);
}

// Unlike the single-line field, this one reports the loss of focus without normalising its text
// first.
void VXTextEditorField::focusOutEvent(QFocusEvent* event) {
  responderDelegate_.tell(&VXTextFieldDelegate::textFieldWillResignFirstResponder, this);
  QPlainTextEdit::focusOutEvent(event);
  responderDelegate_.tell(&VXTextFieldDelegate::textFieldDidResignFirstResponder, this);
}

}  // namespace qd
