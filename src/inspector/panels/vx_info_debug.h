// VXInfoDebug: the developer's panel, shown last while the user default "Debug" is on: the
// stored fields of the document as JSON (debugInfoText), rebuilt on every change of it.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_DEBUG_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_DEBUG_H_

#include "inspector/binding/document_observer.h"
#include "inspector/panels/vx_info_panel.h"

class QPlainTextEdit;

namespace Ui {
class VXInfoDebug;
}

namespace qd {

class VXInfoDebug : public VXInfoPanel {
  Q_OBJECT

 public:
  explicit VXInfoDebug(QObject* parent = nullptr);
  ~VXInfoDebug() override;

  QString info() const;
  QPlainTextEdit* textView() const;

 protected:
  QWidget* loadView() override;
  void documentDidChange() override;

 private:
  void refresh();

  std::unique_ptr<Ui::VXInfoDebug> ui_;
  DocumentObserver observer_{[this] { refresh(); }};
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_DEBUG_H_
