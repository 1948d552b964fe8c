// VXInfoContact: the document's contact, chosen or made by typing its title (VXComboBox).

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_CONTACT_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_CONTACT_H_

#include "inspector/panels/vx_info_record_choice.h"

namespace Ui {
class VXInfoContact;
}

namespace qd {

class VXInfoContact : public VXInfoRecordChoice {
  Q_OBJECT

 public:
  explicit VXInfoContact(QObject* parent = nullptr);
  ~VXInfoContact() override;

  VXComboBox* comboBox() const override;

 protected:
  QWidget* loadView() override;
  void assign(DocumentSchema& document, const QString& text) override;

 private:
  std::unique_ptr<Ui::VXInfoContact> ui_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_CONTACT_H_
