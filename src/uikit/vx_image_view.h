// VXImageView: an image drawn proportionally into the view, never larger than its own size.
// On a highlighted row of an item view (background style other than normal) it is drawn white,
// so that it stays visible on the selection colour. It accepts no drops. Main thread only.

#ifndef QUILLDESK_UIKIT_VX_IMAGE_VIEW_H_
#define QUILLDESK_UIKIT_VX_IMAGE_VIEW_H_

#include <QImage>
#include <QWidget>

namespace qd {

class VXImageView : public QWidget {
  Q_OBJECT

 public:
  enum BackgroundStyle { kNormal = 0, kEmphasized = 1 };

  explicit VXImageView(QWidget* parent = nullptr);

  QImage image() const { return image_; }
  void setImage(const QImage& image);
  int backgroundStyle() const { return backgroundStyle_; }
  void setBackgroundStyle(int style);

  // What is drawn: the image, or its white tint on a highlighted row of an item view.
  QImage shownImage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  int backgroundStyle_ = kNormal;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_IMAGE_VIEW_H_
