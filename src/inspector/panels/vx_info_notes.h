// VXInfoNotes: the free-text notes, in a text view that grows with its content: the text's
// height plus 8 points, at least 41, plus 44 for the panel around it (an empty note keeps the
// panel at 85). The text view carries tag 200, by which the inspector gives the notes the
// focus back after a change of document.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_NOTES_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_NOTES_H_

#include "inspector/panels/vx_info_panel.h"
#include "uikit/vx_text_view.h"

namespace Ui {
class VXInfoNotes;
}

namespace qd {

class VXInfoNotesTextView : public VXTextView {
  Q_OBJECT

 public:
  explicit VXInfoNotesTextView(QWidget* parent = nullptr);
  // The text's height plus 8, at least 41.
  int contentHeight() const;
  void updateHeightAccordingToContent();

 Q_SIGNALS:
  void contentHeightChanged(int height);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

class VXInfoNotes : public VXInfoPanel {
  Q_OBJECT

 public:
  static constexpr int kNotesTag = 200;
  explicit VXInfoNotes(QObject* parent = nullptr);
  ~VXInfoNotes() override;

  VXInfoNotesTextView* textView() const;

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;

 private:
  std::unique_ptr<Ui::VXInfoNotes> ui_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_NOTES_H_
