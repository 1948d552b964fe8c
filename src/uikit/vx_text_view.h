// VXTextView: the multi-line text view of the forms (the notes of a document).
//
// Tab and Shift-Tab move the focus to the next and previous widget instead of inserting a tab;
// the text is set in the system font, with no margin at the sides, 2 pixels below and 4 above
// (the text sits 2 pixels lower than the inset alone would put it). The tag tells several views
// of one form apart. Main thread only.

#ifndef QUILLDESK_UIKIT_VX_TEXT_VIEW_H_
#define QUILLDESK_UIKIT_VX_TEXT_VIEW_H_

#include <QPlainTextEdit>

namespace qd {

class VXTextView : public QPlainTextEdit {
  Q_OBJECT
  Q_PROPERTY(int tag READ tag WRITE setTag)

 public:
  explicit VXTextView(QWidget* parent = nullptr);

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 private:
  int tag_ = 0;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_TEXT_VIEW_H_
