/*
 * Collects the form's bindings at load and passes each new document to them before the subclass
 * hears of it.
 */
#include "inspector/panels/vx_info_panel.h"

#include "foundation/logger.h"

namespace qd {

VXInfoPanel::VXInfoPanel(QObject* parent) : VXViewController(parent) {}

VXInfoPanel::~VXInfoPanel() = default;

void VXInfoPanel::viewDidLoad() { bindings_ = RecordBinding::bindForm(view()); }

void VXInfoPanel::setDocument(std::shared_ptr<DocumentSchema> document) {
  // Loading first fills bindings_; otherwise the loop below would miss the controls.
  view();
  // Setting the same document again skips this hook but still rebinds the controls.
  if (document != document_) documentWillChange();
  document_ = std::move(document);
  for (RecordBinding* binding : bindings_) binding->setDocument(document_);
  documentDidChange();
}

RecordBinding* VXInfoPanel::binding(const QString& formKeyPath) const {
  for (RecordBinding* binding : bindings_) {
    if (binding->formKeyPath() == formKeyPath) return binding;
  }
  return nullptr;
}

void VXInfoPanel::checkReleasedDocument() const {
  QD_SOFT_ASSERT(!document_);
}

}  // namespace qd
