#include "inspector/fields/vx_iban_fields.h"

#include "import/parsers/vx_receipt_parser_bank.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace qd {

namespace {

// A refused value keeps the field in editing: the focus comes back once the focus change is over.
// Leaving the window or opening a popup is no attempt to end the editing.
void keepEditingWhenRefused(QWidget* field, const QLineEdit* line, const QFocusEvent* event) {
  if (line->hasAcceptableInput()) return;
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

}  // namespace

QValidator::State IbanValidator::validate(QString& input, int&) const {
  if (input.isEmpty() || VXReceiptParserBank().validateIBAN(input)) return Acceptable;
  return Intermediate;
}

VXIBANTextField::VXIBANTextField(QWidget* parent) : VXTextField(parent) { setValidator(new IbanValidator(this)); }

void VXIBANTextField::focusInEvent(QFocusEvent* event) {
  placeholder_ = placeholderText();
  VXTextField::focusInEvent(event);
}

void VXIBANTextField::focusOutEvent(QFocusEvent* event) {
  VXTextField::focusOutEvent(event);
  setPlaceholderText(placeholder_);
  keepEditingWhenRefused(this, this, event);
}

VXIBANComboBox::VXIBANComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setValidator(new IbanValidator(this));
}

void VXIBANComboBox::focusInEvent(QFocusEvent* event) {
  placeholder_ = lineEdit()->placeholderText();
  QComboBox::focusInEvent(event);
}

void VXIBANComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  lineEdit()->setPlaceholderText(placeholder_);
  keepEditingWhenRefused(this, lineEdit(), event);
}

}  // namespace qd
