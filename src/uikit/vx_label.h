// VXLabel: a text label that mouse clicks pass through, to the view below it.
//
// The form keys "shadow" and "raised" with a true value give the text a raised look (a light
// edge below the glyphs); a false value changes nothing. Main thread only.

#ifndef QUILLDESK_UIKIT_VX_LABEL_H_
#define QUILLDESK_UIKIT_VX_LABEL_H_

#include <QLabel>

namespace qd {

class VXLabel : public QLabel {
  Q_OBJECT

 public:
  enum BackgroundStyle { kNormal = 0, kEmphasized = 1, kRaised = 2, kLowered = 3 };

  explicit VXLabel(QWidget* parent = nullptr);
  explicit VXLabel(const QString& text, QWidget* parent = nullptr);

  BackgroundStyle backgroundStyle() const { return backgroundStyle_; }
  void setBackgroundStyle(BackgroundStyle style);

 protected:
  bool event(QEvent* event) override;

 private:
  BackgroundStyle backgroundStyle_ = kNormal;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_LABEL_H_
