// VXInfoReference: the document's reference number. An empty field announces, as its
// placeholder, the reference the next confirmed document will get ("%@ (will be set on
// confirm)" with the library's next reference number), read anew for every document.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_REFERENCE_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_REFERENCE_H_

#include "inspector/panels/vx_info_panel.h"

class QLineEdit;

namespace Ui {
class VXInfoReference;
}

namespace qd {

class VXInfoReference : public VXInfoPanel {
  Q_OBJECT

 public:
  explicit VXInfoReference(QObject* parent = nullptr);
  ~VXInfoReference() override;

  QLineEdit* textField() const;

 protected:
  QWidget* loadView() override;
  void documentDidChange() override;

 private:
  std::unique_ptr<Ui::VXInfoReference> ui_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_REFERENCE_H_
