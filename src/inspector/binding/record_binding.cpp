/*
 * Carries one attribute between a document and a Qt control in both directions. Reading goes from
 * storedValue through show to the control; writing starts with a user signal, which sets edited_,
 * and goes through commitEdit and typedValue to write, which saves the context. Two flags keep the
 * directions apart: showing_ is up while show changes the control, and edited_ marks input that is
 * not yet written and holds off the rereads the observer asks for. A document switch has to commit
 * before it replaces document_, or the pending input would reach the wrong document.
 */
#include "inspector/binding/record_binding.h"

#include "foundation/logger.h"
#include "import/transformers/vx_value_transformer.h"
#include "platform/kit/value_text.h"
#include "platform/store/context_operations.h"
#include "uikit/vx_text_field.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qd {

namespace {

const QString kFormPrefix = QStringLiteral("representedObject.");

// A text field's own transformer; other controls (labels) may name one in the form.
std::shared_ptr<const VXValueTransformer> transformerOf(const QWidget* control) {
  // The field's transformer is wrapped in a shared_ptr with an empty owner, so releasing it
  // deletes nothing. The pointer keeps nothing alive either: use it within one call and do not
  // store it beyond the field's life.
  if (const auto* field = qobject_cast<const VXTextField*>(control)) {
    const VXValueTransformer* own = field->valueTransformer();
    return own ? std::shared_ptr<const VXValueTransformer>(std::shared_ptr<void>(), own) : nullptr;
  }
  const QString name = control->property("valueTransformer").toString();
  return name.isEmpty() ? nullptr : std::shared_ptr<const VXValueTransformer>(valueTransformerForName(name));
}

// An empty text is no value: clearing a field unsets its attribute.
Value textValue(const QString& text) { return text.isEmpty() ? Value() : Value(text); }

// A cleared field and an unset attribute both give none and count as equal, whatever operator==
// says about two such values, so leaving an empty field empty writes nothing.
bool sameValue(const Value& a, const Value& b) { return (a.isNone() && b.isNone()) || a == b; }

}  // namespace

RecordBinding::RecordBinding(QWidget* control, const QString& formKeyPath)
    : QObject(control),
      control_(control),
      formKeyPath_(formKeyPath),
      keyPath_(documentKeyPath(formKeyPath)),
      // A control being edited keeps what the user typed until the edit is written.
      observer_([this] {
        if (!edited_) reread();
      }) {
  connectControl();
}

RecordBinding::~RecordBinding() = default;

// Controls that already have a binding are skipped and left out of the result, so a second call on
// the same form returns just the bindings it newly made. Each binding is a child of its control
// and is deleted with it.
std::vector<RecordBinding*> RecordBinding::bindForm(QWidget* root) {
  std::vector<RecordBinding*> bindings;
  QList<QWidget*> controls{root};
  controls += root->findChildren<QWidget*>();
  for (QWidget* control : controls) {
    const QString keyPath = control->property(kKeyPathFormKey).toString();
    if (!keyPath.isEmpty() && !of(control)) bindings.push_back(new RecordBinding(control, keyPath));
  }
  return bindings;
}

// Finds the binding through the QObject parent set in the constructor. The search stops at direct
// children, otherwise a container would answer with the binding of a control nested in it.
RecordBinding* RecordBinding::of(const QWidget* control) {
  return control ? control->findChild<RecordBinding*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Only the leading prefix is cut: "representedObject.contact.name" gives "contact.name", and a
// path without the prefix comes back unchanged.
QString RecordBinding::documentKeyPath(const QString& formKeyPath) {
  return formKeyPath.startsWith(kFormPrefix) ? formKeyPath.mid(kFormPrefix.size()) : formKeyPath;
}

void RecordBinding::connectControl() {
  auto markEdited = [this] {
    // QPlainTextEdit emits textChanged for setPlainText too, so without this check showing a value
    // would count as an edit. textEdited of a line edit comes from the user only.
    if (!showing_) edited_ = true;
  };
  if (auto* line = qobject_cast<QLineEdit*>(control_)) {
    connect(line, &QLineEdit::textEdited, this, markEdited);
    connect(line, &QLineEdit::editingFinished, this, &RecordBinding::commitEdit);
  } else if (auto* combo = qobject_cast<QComboBox*>(control_)) {
    if (QLineEdit* line = combo->lineEdit()) {
      connect(line, &QLineEdit::textEdited, this, markEdited);
      connect(line, &QLineEdit::editingFinished, this, &RecordBinding::commitEdit);
    }
    // Picking a list item raises no textEdited, so the edit is marked here and written at once.
    // Picking the item already stored ends in write, which finds no difference.
    connect(combo, &QComboBox::activated, this, [this] {
      edited_ = true;
      commitEdit();
    });
  } else if (auto* editor = qobject_cast<QPlainTextEdit*>(control_)) {
    connect(editor, &QPlainTextEdit::textChanged, this, markEdited);
    // Written when the editor loses the focus, as a text field is when its editing ends.
    editor->installEventFilter(this);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control_)) {
    // clicked, unlike toggled, comes from the user only.
    connect(button, &QAbstractButton::clicked, this, [this] {
      edited_ = true;
      commitEdit();
    });
  }
}

bool RecordBinding::eventFilter(QObject* watched, QEvent* event) {
  // The event is only watched, then passed on, so the editor still does its own focus handling.
  if (watched == control_ && event->type() == QEvent::FocusOut) commitEdit();
  return QObject::eventFilter(watched, event);
}

void RecordBinding::setDocument(std::shared_ptr<DocumentSchema> document) {
  if (document == document_) return;
  // Must run while document_ and the observer still belong to the old document. Input that the
  // validator refuses stays unwritten and is replaced by the reread below.
  commitEdit();
  document_ = std::move(document);
  observer_.setDocument(document_);
  reread();
}

Value RecordBinding::storedValue() const { return document_ ? document_->valueForKeyPath(keyPath_) : Value(); }

// A dotted path such as "contact.name" leads into another record and is refused. True means that
// the setter took the value; the outcome of the save is not part of the result.
bool RecordBinding::write(const Value& value) {
  if (!document_ || keyPath_.contains(QLatin1Char('.'))) return false;
  if (sameValue(value, storedValue())) return false;
  if (!document_->setValue(keyPath_, value)) return false;
  if (ObjectContext* context = document_->context()) qySaveAndHandleError(*context);
  return true;
}

void RecordBinding::reread() {
  edited_ = false;
  show(storedValue());
}

// Input refused by a validator leaves edited_ set, so the text stays in the control, change
// reports do not overwrite it, and the next end of editing tries again.
void RecordBinding::commitEdit() {
  if (!edited_ || !control_) return;
  // A value the field's validator refuses (an invalid IBAN) is never written.
  if (auto* line = qobject_cast<QLineEdit*>(control_); line && !line->hasAcceptableInput()) return;
  if (auto* combo = qobject_cast<QComboBox*>(control_); combo && combo->lineEdit() && !combo->lineEdit()->hasAcceptableInput())
    return;
  // Cleared before the write, so that a change report raised during it passes the observer's check
  // and the control shows the value as stored.
  edited_ = false;
  write(typedValue());
}

void RecordBinding::show(const Value& value) {
  if (!control_) return;
  showing_ = true;
  const std::shared_ptr<const VXValueTransformer> transformer = transformerOf(control_);
  // A value without a text form shows as an empty text.
  const QString text = transformer ? transformer->transformedValue(value).toString() : toString(value).value_or(QString());
  if (auto* line = qobject_cast<QLineEdit*>(control_)) {
    // Setting equal text is avoided because setText moves the cursor to the end and drops the undo
    // history, which would disturb the user on each unrelated change report.
    if (line->text() != text) line->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(control_)) {
    if (combo->currentText() != text) combo->setEditText(text);
  } else if (auto* editor = qobject_cast<QPlainTextEdit*>(control_)) {
    if (editor->toPlainText() != text) editor->setPlainText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control_)) {
    button->setChecked(boolValue(value));
  } else if (auto* label = qobject_cast<QLabel*>(control_)) {
    label->setText(text);
  }
  showing_ = false;
  // Emitted after showing_ is down and also when the text was already right; a listener that
  // changes a plain-text editor from here marks it as edited.
  Q_EMIT valueShown();
}

// A button gives its checked state without any transformer. For text, a reversible transformer
// receives even an empty string and decides what it means; without one, the text is stored as
// typed and an empty one becomes none.
Value RecordBinding::typedValue() const {
  if (auto* button = qobject_cast<QAbstractButton*>(control_)) return Value(button->isChecked());
  QString text;
  if (auto* line = qobject_cast<QLineEdit*>(control_)) text = line->text();
  else if (auto* combo = qobject_cast<QComboBox*>(control_)) text = combo->currentText();
  else if (auto* editor = qobject_cast<QPlainTextEdit*>(control_)) text = editor->toPlainText();
  const std::shared_ptr<const VXValueTransformer> transformer = transformerOf(control_);
  if (transformer && transformer->allowsReverseTransformation()) return transformer->reverseTransformedValue(Value(text));
  return textValue(text);
}

}  // namespace qd
