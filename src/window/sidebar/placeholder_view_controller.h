// VXPlaceholderViewController: fills the detail area when there is nothing to list: a
// headline, a subline and a link to the help page about importing. The help site's address
// is the user default "HelpHost".

#ifndef QUILLDESK_WINDOW_SIDEBAR_PLACEHOLDER_VIEW_CONTROLLER_H_
#define QUILLDESK_WINDOW_SIDEBAR_PLACEHOLDER_VIEW_CONTROLLER_H_

#include "uikit/open_url.h"
#include "uikit/vx_view_controller.h"

#include <QPointer>
#include <QUrl>

#include <QLabel>

namespace qd {

class VXPlaceholderViewController : public VXViewController {
  Q_OBJECT

 public:
  using VXViewController::VXViewController;

  QLabel* textField() const { return textField_; }
  QLabel* sublineTextField() const { return sublineTextField_; }
  // The help page about importing on the configured host, before the referral is added.
  static QUrl importHelpPage();

 public Q_SLOTS:
  void doOpenHelpPage();

 protected:
  QWidget* loadView() override;

 private:
  QPointer<QLabel> textField_;
  QPointer<QLabel> sublineTextField_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_PLACEHOLDER_VIEW_CONTROLLER_H_
