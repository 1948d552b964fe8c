// VXInfoTitle: the title panel; its form binds the title field to the document, and the panel
// has no code of its own.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_TITLE_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_TITLE_H_

#include "inspector/panels/vx_info_panel.h"

namespace Ui {
class VXInfoTitle;
}

namespace qd {

class VXInfoTitle : public VXInfoPanel {
  Q_OBJECT

 public:
  explicit VXInfoTitle(QObject* parent = nullptr);
  ~VXInfoTitle() override;

 protected:
  QWidget* loadView() override;

 private:
  std::unique_ptr<Ui::VXInfoTitle> ui_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_TITLE_H_
