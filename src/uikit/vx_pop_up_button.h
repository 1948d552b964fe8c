// VXPopUpButton: a pop-up button whose items may include separators, written as items titled
// "---" in forms and code (a pop-up list in a form cannot hold a separator of its own). Before
// the list shows, each such item becomes a separator at the same index. It takes part in the
// keyboard focus chain. Main thread only.

#ifndef QUILLDESK_UIKIT_VX_POP_UP_BUTTON_H_
#define QUILLDESK_UIKIT_VX_POP_UP_BUTTON_H_

#include <QComboBox>

#include "uikit/form_loading.h"

namespace qd {

class VXPopUpButton : public QComboBox, public FormAwakening {
  Q_OBJECT

 public:
  explicit VXPopUpButton(QWidget* parent = nullptr);

  // Replaces every item titled exactly "---" by a separator.
  void menuNeedsUpdate();
  static bool isSeparator(const QComboBox* box, int index);

  void showPopup() override;
  void awakeFromForm() override { menuNeedsUpdate(); }
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_POP_UP_BUTTON_H_
