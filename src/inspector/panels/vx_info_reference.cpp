/*
 * Computes the placeholder of the reference field from the library whenever the document changes,
 * and clears it when there is no document or library.
 */
#include "inspector/panels/vx_info_reference.h"

#include "library/vx_ledra_library.h"
#include "ui_vx_info_reference.h"
#include "uikit/localize.h"

namespace qd {

VXInfoReference::VXInfoReference(QObject* parent) : VXInfoPanel(parent) {}
VXInfoReference::~VXInfoReference() = default;

QWidget* VXInfoReference::loadView() { return loadForm(ui_); }

QLineEdit* VXInfoReference::textField() const { return ui_ ? ui_->textField : nullptr; }

void VXInfoReference::documentDidChange() {
  // The local variable hides the method of the same name even in its own initialiser, hence
  // this->.
  const std::shared_ptr<VXLedraLibrary> library = document() ? this->library() : nullptr;
  const QString next = library ? library->nextReferenceNumber() : QString();
  ui_->textField->setPlaceholderText(
      library ? localize(QStringLiteral("%@ (will be set on confirm)")).replace(QStringLiteral("%@"), next) : QString());
}

}  // namespace qd
