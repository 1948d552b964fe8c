// FlatButton: a push button whose whole look is a stack of colour layers.
//
// It shows a flat rectangle with a border and rounded corners, an icon tinted by a colour (the
// image serves as the mask), an optional alternate icon for the on state, a title, and an
// optional glow around icon and title. Every colour exists twice, for the off and the on state;
// a change of state animates the colours, over onAnimationDuration towards on and
// offAnimationDuration towards off. Setting a colour, the glow or momentary re-applies the
// colours of the current state.
//
// A press toggles the state; moving out while pressed toggles back and abandons the press, so
// that neither coming back in nor releasing does anything. Releasing a press that is still
// active toggles a momentary button back and emits clicked(). The title is set with setTitle.
// A disabled button is drawn at half opacity and lets clicks through to what lies below.
// Forms set the properties by name. Main thread only.

#ifndef QUILLDESK_UIKIT_FLAT_BUTTON_H_
#define QUILLDESK_UIKIT_FLAT_BUTTON_H_

#include <QAbstractButton>
#include <QColor>
#include <QImage>

#include "uikit/flat_button_layout.h"
#include "uikit/flat_layer.h"

namespace qd {

class FlatButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(bool momentary READ momentary WRITE setMomentary)
  Q_PROPERTY(double onAnimationDuration READ onAnimationDuration WRITE setOnAnimationDuration)
  Q_PROPERTY(double offAnimationDuration READ offAnimationDuration WRITE setOffAnimationDuration)
  Q_PROPERTY(double glowRadius READ glowRadius WRITE setGlowRadius)
  Q_PROPERTY(float glowOpacity READ glowOpacity WRITE setGlowOpacity)
  Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius)
  Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth)
  Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
  Q_PROPERTY(QColor activeBorderColor READ activeBorderColor WRITE setActiveBorderColor)
  Q_PROPERTY(QColor buttonColor READ buttonColor WRITE setButtonColor)
  Q_PROPERTY(QColor activeButtonColor READ activeButtonColor WRITE setActiveButtonColor)
  Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
  Q_PROPERTY(QColor activeIconColor READ activeIconColor WRITE setActiveIconColor)
  Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
  Q_PROPERTY(QColor activeTextColor READ activeTextColor WRITE setActiveTextColor)
  Q_PROPERTY(QString title READ title WRITE setTitle)
  Q_PROPERTY(QImage image READ image WRITE setImage)
  Q_PROPERTY(QImage alternateImage READ alternateImage WRITE setAlternateImage)
  // Forms give the position as its number, in the order of ImagePosition.
  Q_PROPERTY(int imagePosition READ imagePositionNumber WRITE setImagePositionNumber)

 public:
  explicit FlatButton(QWidget* parent = nullptr);

  bool momentary() const { return momentary_; }
  void setMomentary(bool momentary);
  double onAnimationDuration() const { return onAnimationDuration_; }
  void setOnAnimationDuration(double seconds) { onAnimationDuration_ = seconds; }
  double offAnimationDuration() const { return offAnimationDuration_; }
  void setOffAnimationDuration(double seconds) { offAnimationDuration_ = seconds; }
  double glowRadius() const { return glowRadius_; }
  void setGlowRadius(double radius);
  float glowOpacity() const { return glowOpacity_; }
  void setGlowOpacity(float opacity);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);

  QColor borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& colour) { setColour(borderColor_, colour); }
  QColor activeBorderColor() const { return activeBorderColor_; }
  void setActiveBorderColor(const QColor& colour) { setColour(activeBorderColor_, colour); }
  QColor buttonColor() const { return buttonColor_; }
  void setButtonColor(const QColor& colour) { setColour(buttonColor_, colour); }
  QColor activeButtonColor() const { return activeButtonColor_; }
  void setActiveButtonColor(const QColor& colour) { setColour(activeButtonColor_, colour); }
  QColor iconColor() const { return iconColor_; }
  void setIconColor(const QColor& colour) { setColour(iconColor_, colour); }
  QColor activeIconColor() const { return activeIconColor_; }
  void setActiveIconColor(const QColor& colour) { setColour(activeIconColor_, colour); }
  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& colour) { setColour(textColor_, colour); }
  QColor activeTextColor() const { return activeTextColor_; }
  void setActiveTextColor(const QColor& colour) { setColour(activeTextColor_, colour); }

  QString title() const { return text(); }
  void setTitle(const QString& title);
  QImage image() const { return image_; }
  void setImage(const QImage& image);
  QImage alternateImage() const { return alternateImage_; }
  void setAlternateImage(const QImage& image);
  ImagePosition imagePosition() const { return imagePosition_; }
  void setImagePosition(ImagePosition position);
  int imagePositionNumber() const { return int(imagePosition_); }
  // A number outside the enumeration counts as no image.
  void setImagePositionNumber(int number);

  // The on state is the checked state.
  bool isOn() const { return isChecked(); }
  // Changes the state, and with it the colours, unless it already is the wanted one.
  void setOn(bool on);
  // Whether a press that began on the enabled button is in progress.
  bool isMouseDown() const { return mouseDown_; }

  // The layers, for drawing and for checking what is drawn.
  const FlatLayer& backingLayer() const { return *backingLayer_; }
  const FlatLayer& containerLayer() const { return *containerLayer_; }
  const FlatLayer& iconLayer() const { return *iconLayer_; }
  const FlatLayer& alternateIconLayer() const { return *alternateIconLayer_; }
  const FlatLayer& titleLayer() const { return *titleLayer_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setup();
  void setupTitle();
  void positionTitleAndImage();
  void setupImage();
  void removeAnimations();
  void animateColor(bool on);
  void applyColours() { animateColor(isOn()); }
  void setColour(QColor& field, const QColor& colour);
  void toggle() { setOn(!isOn()); }
  void pointerMoved(bool inside);
  void mouseEntered();
  void mouseExited();
  void paintLayerContents(QPainter& painter) const;

  FlatLayer* backingLayer_;
  FlatLayer* containerLayer_;
  FlatLayer* iconLayer_;
  FlatLayer* alternateIconLayer_;
  FlatLayer* titleLayer_;
  bool mouseDown_ = false;
  bool pointerInside_ = false;

  bool momentary_ = true;
  double onAnimationDuration_ = 0;
  double offAnimationDuration_ = 0.1;
  double glowRadius_ = 0;
  float glowOpacity_ = 0;
  double cornerRadius_ = 4;
  double borderWidth_ = 1;
  QColor borderColor_{Qt::darkGray};
  QColor activeBorderColor_{Qt::white};
  QColor buttonColor_{Qt::white};
  QColor activeButtonColor_{Qt::white};
  QColor iconColor_{Qt::gray};
  QColor activeIconColor_{Qt::black};
  QColor textColor_{Qt::gray};
  QColor activeTextColor_{Qt::gray};
  QImage image_;
  QImage alternateImage_;
  ImagePosition imagePosition_ = ImagePosition::NoImage;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_FLAT_BUTTON_H_
