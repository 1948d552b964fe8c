#include "inspector/panels/vx_info_contact.h"

#include "model/smart_assignment.h"
#include "platform/store/context_operations.h"
#include "ui_vx_info_contact.h"

namespace qd {

VXInfoContact::VXInfoContact(QObject* parent)
    : VXInfoRecordChoice(ContactSchema::kEntityName, QStringLiteral("contact"), parent) {}

VXInfoContact::~VXInfoContact() { setDocument(nullptr); }

QWidget* VXInfoContact::loadView() { return loadForm(ui_); }

VXComboBox* VXInfoContact::comboBox() const { return ui_ ? ui_->comboBox : nullptr; }

void VXInfoContact::assign(DocumentSchema& document, const QString& text) {
  const QString title = text.trimmed();
  // The contact of that title, made when no contact has it, with the smart assignment.
  if (title.isEmpty()) document.setValue(QStringLiteral("contact"), Value());
  else qyAssignContactWithTitle(document, title);
  if (ObjectContext* context = document.context()) qySaveAndHandleError(*context);
}

}  // namespace qd
