// VXInfoPanel: the base of the inspector's info panels. A panel is a view controller whose
// view is its form (a .ui file of its own name); its represented object is the document the
// inspector shows, or none. The controls of the form that carry "vxKeyPath" are bound to that
// document (RecordBinding) when the view loads; a panel adds only what the bindings cannot do.
//
// The stack drops a panel only after giving it no document, so a panel never outlives the
// binding of its document; a panel destroyed while still showing one logs that. Main thread
// only.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_PANEL_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_PANEL_H_

#include "inspector/binding/record_binding.h"
#include "model/document_schema.h"
#include "inspector/form_view.h"
#include "uikit/vx_view_controller.h"

#include <memory>
#include <vector>

namespace qd {

class VXInfoPanel : public VXViewController {
  Q_OBJECT

 public:
  explicit VXInfoPanel(QObject* parent = nullptr);
  ~VXInfoPanel() override;

  const std::shared_ptr<DocumentSchema>& document() const { return document_; }
  // Loads the view, hands the document to every binding, then documentDidChange().
  void setDocument(std::shared_ptr<DocumentSchema> document);

  // The binding of the form control with this form key path, or nullptr.
  RecordBinding* binding(const QString& formKeyPath) const;

 protected:
  // Binds the form's controls; subclasses that override it call the base.
  void viewDidLoad() override;
  // Around a change of document: what the user typed into controls without binding is
  // written to the document shown so far before it goes.
  virtual void documentWillChange() {}
  virtual void documentDidChange() {}
  template <class Form>
  static QWidget* loadForm(std::unique_ptr<Form>& form) {
    return loadFormView(form);
  }
  // Logs the stack's invariant when a document is still set (the date and amount panels).
  void checkReleasedDocument() const;

 private:
  std::shared_ptr<DocumentSchema> document_;
  std::vector<RecordBinding*> bindings_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_PANEL_H_
