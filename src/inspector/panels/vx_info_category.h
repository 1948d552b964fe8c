// VXInfoCategory: the document's category, chosen or made by typing its title (VXComboBox).

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_CATEGORY_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_CATEGORY_H_

#include "inspector/panels/vx_info_record_choice.h"

namespace Ui {
class VXInfoCategory;
}

namespace qd {

class VXInfoCategory : public VXInfoRecordChoice {
  Q_OBJECT

 public:
  explicit VXInfoCategory(QObject* parent = nullptr);
  ~VXInfoCategory() override;

  VXComboBox* comboBox() const override;

 protected:
  QWidget* loadView() override;
  void assign(DocumentSchema& document, const QString& text) override;

 private:
  std::unique_ptr<Ui::VXInfoCategory> ui_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_CATEGORY_H_
